// The one function of zlib that the web build uses, the CRC-32 of the resource format's
// checksum and of PNG chunks, as zlib declares it: the web build has no zlib of its own (its
// compiler's port would be downloaded at build time). crc32.cpp computes it.
#pragma once

#include <cstddef>

using uLong = unsigned long;
using uInt = unsigned int;
using Bytef = unsigned char;
#define Z_NULL nullptr

extern "C" uLong crc32(uLong crc, const Bytef* buf, uInt len);
