#pragma once
/* C entry points over minizip's crypt.h; use KZipCipher from C++. */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void kzipInitKeys(unsigned long* keys, const unsigned long* table, const char* password);
void kzipDecode(unsigned long* keys, const unsigned long* table, unsigned char* data, size_t n);
void kzipEncode(unsigned long* keys, const unsigned long* table, unsigned char* data, size_t n);

#ifdef __cplusplus
}
#endif
