// The precompiled header's own translation unit (tests/CMakeLists.txt); nothing else.
