/* The traditional ZIP encryption, from minizip's own crypt.h (a C header: it uses
   "register", which C++17 no longer accepts). */
#include <stddef.h>
#include <minizip/crypt.h>

#include "Platform/Files/KZipCryptRoutines.h"

void kzipInitKeys(unsigned long* keys, const unsigned long* table, const char* password) {
    init_keys(password, keys, table);
}

void kzipDecode(unsigned long* keys, const unsigned long* table, unsigned char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int c = data[i];
        zdecode(keys, table, c);
        data[i] = (unsigned char)c;
    }
}

void kzipEncode(unsigned long* keys, const unsigned long* table, unsigned char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int t;
        data[i] = (unsigned char)zencode(keys, table, data[i], t);
    }
}
