// The ten host call functions: each looks one static method of a host class up in
// HostMethods by class path, method name and its fixed JNI signature, and calls it.
//
// A method that is not registered is not called: one line goes to the log, queries answer
// false, 0 or the empty text, and actions do nothing, so the game runs without any host.
// A null text argument is passed as the empty text. Main thread only.
#pragma once

#include <string>

void callStaticVoidMethod(const char* classPath, const char* method);           // ()V
int callStaticIntMethod(const char* classPath, const char* method);             // ()I
std::string callStaticStringMethod(const char* classPath, const char* method);  // ()String
bool callStaticBoolMethodBoolean(const char* classPath, const char* method);    // ()Z
void callStaticVoidMethodWithString(const char* classPath, const char* method,
                                    const char* text);  // (String)V
void callStaticVoidMethodWithStringAndInt(const char* classPath, const char* method,
                                          const char* text, int value);  // (String,I)V
void callStaticVoidMethodWithInt(const char* classPath, const char* method, int value);  // (I)V
void callStaticVoidMethodWithFloat(const char* classPath, const char* method,
                                   float value);  // (F)V
void callStaticVoidMethodWithFloatInt(const char* classPath, const char* method, float value,
                                      int value2);  // (FI)V
void callStaticVoidMethodWithIntAndInt(const char* classPath, const char* method, int value,
                                       int value2);  // (II)V
