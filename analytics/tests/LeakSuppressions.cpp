// Leak checker settings of this test program (read only when it runs under LeakSanitizer).
// OpenSSL keeps a per-thread error state for the HTTP library's pool threads, which run until the process
// ends and so never free it; the frames above OpenSSL's allocator cannot be unwound to narrow this further.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libcrypto.so\n";
}
