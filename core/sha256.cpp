#include "core/sha256.h"

#include <wincrypt.h>

// A hash object of the AES provider, the one that knows SHA-256 (CALG_SHA_256); no key store is
// touched (CRYPT_VERIFYCONTEXT) and nothing is ever asked of the user (CRYPT_SILENT).
static int BeginHash(HCRYPTPROV *provider, HCRYPTHASH *hash)
{
    *hash = 0;
    if (!CryptAcquireContextA(provider, NULL, NULL, PROV_RSA_AES, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return 0;
    if (CryptCreateHash(*provider, CALG_SHA_256, 0, 0, hash))
        return 1;
    CryptReleaseContext(*provider, 0);
    return 0;
}

// Reads the digest when complete is 1, then frees both objects. Returns complete and a digest read.
static int EndHash(HCRYPTPROV provider, HCRYPTHASH hash, int complete, BYTE *digest)
{
    DWORD cbDigest = Sha256Size;
    int done = complete && CryptGetHashParam(hash, HP_HASHVAL, digest, &cbDigest, 0) && cbDigest == Sha256Size;
    DWORD error = GetLastError(); // the frees below must not hide why it failed
    CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    SetLastError(error);
    return done;
}

int Sha256Of(const BYTE *data, DWORD size, BYTE *digest)
{
    HCRYPTPROV provider;
    HCRYPTHASH hash;
    if (!BeginHash(&provider, &hash))
        return 0;
    return EndHash(provider, hash, CryptHashData(hash, data, size, 0) != 0, digest);
}

int Sha256OfFile(HANDLE f, BYTE *digest, DWORD *size)
{
    *size = 0;
    HCRYPTPROV provider;
    HCRYPTHASH hash;
    if (SetFilePointer(f, 0, NULL, FILE_BEGIN) != 0 || !BeginHash(&provider, &hash))
        return 0;
    BYTE chunk[16384];
    int ok = 1;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(f, chunk, sizeof chunk, &got, NULL)) {
            ok = 0;
            break;
        }
        if (got == 0)
            break; // the end of the file
        if (*size + got < got) { // 4 GB or more: no module of ours
            SetLastError(ERROR_FILE_TOO_LARGE);
            ok = 0;
            break;
        }
        *size += got;
        if (!CryptHashData(hash, chunk, got, 0)) {
            ok = 0;
            break;
        }
    }
    return EndHash(provider, hash, ok, digest);
}
