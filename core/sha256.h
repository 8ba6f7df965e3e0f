// SHA-256 through the system's CryptoAPI: of bytes in memory, and of a file read through its handle.
#pragma once

#include <windows.h>

enum { Sha256Size = 32 };

// The SHA-256 of size bytes at data into digest (Sha256Size bytes). 1 when done, 0 when the system could not hash.
int Sha256Of(const BYTE *data, DWORD size, BYTE *digest);

// The SHA-256 of the whole file behind f (open for reading; read from its start) into digest
// (Sha256Size bytes) and its length into *size. 1 when done; 0 when it could not be read or hashed
// (GetLastError says why) or is 4 GB or longer.
int Sha256OfFile(HANDLE f, BYTE *digest, DWORD *size);
