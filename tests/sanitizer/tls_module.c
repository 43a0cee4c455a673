// A library with a dynamic TLS block, loaded with dlopen like the GL driver's LLVM.
__thread char gTlsBlock[40];

char* tlsModuleTouch(void);
char* tlsModuleTouch(void) {
    gTlsBlock[0] = 1;
    return gTlsBlock;
}
