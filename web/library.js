// Emscripten runtime helpers that SDL2's web backend calls without declaring them: the audio
// context's resumption on the first gesture, and calls through function pointers.
mergeInto(LibraryManager.library, {
  gemlore_runtime_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  gemlore_runtime_helpers: function () {}
});
