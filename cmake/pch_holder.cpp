// Compiles nothing: the target it belongs to only builds the precompiled
// headers other targets of its kind share (cmake/QxHelpers.cmake).
