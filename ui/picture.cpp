#include "ui/picture.h"

#include <wincodec.h>

#include "core/syslib.h"
#include "ui/bitmaps.h"

// Defined here rather than taken from an import library, so the executable imports nothing new.
static const CLSID ImagingFactoryClass = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
// 32-bit BGR: Wine 8 converts palette PNGs to it, not to 24-bit BGR (UNSUPPORTEDOPERATION).
static const GUID PixelFormat32bppBGR = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0e}};

typedef HRESULT(WINAPI *CoInitializeExFn)(LPVOID, DWORD);
typedef HRESULT(WINAPI *DllGetClassObjectFn)(REFCLSID, REFIID, LPVOID *);

template <class T> static void Release(T *&object)
{
    if (object)
        object->Release();
    object = 0;
}

// The imaging factory, made once; NULL when the system has none.
static IWICImagingFactory *Factory()
{
    static IWICImagingFactory *factory; // made at the first compressed picture; lives until the process ends
    static int tried;                   // 1 once making it was tried
    if (tried)
        return factory;
    tried = 1;
    // The decoders are COM objects: Wine's factory makes them through COM, so COM must be ready on
    // this thread. It stays initialised, as the accessibility support leaves it.
    CoInitializeExFn initialize = (CoInitializeExFn)(void *)SystemProc("ole32.dll", "CoInitializeEx");
    // The server's own class factory, not CoCreateInstance: the registered path of the class
    // could be redirected, the DLL in the system folder cannot.
    DllGetClassObjectFn getClass = (DllGetClassObjectFn)(void *)SystemProc("windowscodecs.dll", "DllGetClassObject");
    if (!initialize || !getClass)
        return NULL;
    initialize(NULL, COINIT_APARTMENTTHREADED);
    IClassFactory *classFactory = 0;
    if (SUCCEEDED(getClass(ImagingFactoryClass, __uuidof(IClassFactory), (void **)&classFactory))) {
        if (FAILED(classFactory->CreateInstance(NULL, __uuidof(IWICImagingFactory), (void **)&factory)))
            factory = NULL;
        Release(classFactory);
    }
    return factory;
}

// A top-down 32-bit DIB section of source's pixels; NULL on failure.
static HBITMAP CopyToDib(IWICBitmapSource *source, int width, int height)
{
    DWORD *bits = 0;
    HBITMAP dib = MakeDib32(width, height, &bits);
    if (!dib)
        return NULL;
    const UINT stride = (UINT)width * 4;
    if (FAILED(source->CopyPixels(NULL, stride, stride * (UINT)height, (BYTE *)bits))) {
        DeleteObject(dib);
        return NULL;
    }
    return dib;
}

HBITMAP LoadCompressedPicture(HINSTANCE module, UINT id, int *width, int *height)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10)); // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    BYTE *data = loaded ? (BYTE *)LockResource(loaded) : NULL;
    DWORD size = found ? SizeofResource(module, found) : 0;
    if (!data || !size)
        return NULL;
    IWICImagingFactory *factory = Factory();
    if (!factory)
        return NULL;
    HBITMAP dib = NULL;
    IWICStream *stream = 0;
    IWICBitmapDecoder *decoder = 0;
    IWICBitmapFrameDecode *frame = 0;
    IWICFormatConverter *converter = 0;
    UINT w = 0, h = 0;
    if (FAILED(factory->CreateStream(&stream)) || FAILED(stream->InitializeFromMemory(data, size)))
        goto end;
    if (FAILED(factory->CreateDecoderFromStream(stream, NULL, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)))
        goto end;
    if (FAILED(converter->Initialize(frame, PixelFormat32bppBGR, WICBitmapDitherTypeNone, NULL, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0 || w > 16384 || h > 16384)
        goto end;
    dib = CopyToDib(converter, (int)w, (int)h);
    if (dib) {
        *width = (int)w;
        *height = (int)h;
    }
end:
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(stream);
    return dib;
}
