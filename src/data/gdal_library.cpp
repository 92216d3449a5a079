#include "data/gdal_library.h"

#include <dlfcn.h>

#include <mutex>

namespace kolven {

namespace {

// The block cache GDAL fills while reading; the grid itself is the program's.
constexpr GIntBig kBlockCacheBytes = 128 * 1024 * 1024;

bool load(GdalLibrary& gdal) {
  void* handle = dlopen(KOLVEN_GDAL_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return false;
  bool all = true;
#define KOLVEN_GDAL_LOAD(name)                                             \
  gdal.name = reinterpret_cast<decltype(gdal.name)>(dlsym(handle, #name)); \
  all = all && gdal.name != nullptr;
  KOLVEN_GDAL_FUNCTIONS(KOLVEN_GDAL_LOAD)
#undef KOLVEN_GDAL_LOAD
  if (!all) return false;
  // GDAL's errors become the program's messages; nothing is written beside a
  // grid that is read (no .aux.xml).
  gdal.CPLSetErrorHandler(gdal.CPLQuietErrorHandler);
  gdal.CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
  gdal.CPLSetConfigOption("CPL_DEBUG", "OFF");
  gdal.GDALAllRegister();
  gdal.GDALSetCacheMax64(kBlockCacheBytes);
  return true;
}

}  // namespace

const GdalLibrary* gdalLibrary() {
  static GdalLibrary gdal;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] { loaded = load(gdal); });
  return loaded ? &gdal : nullptr;
}

}  // namespace kolven
