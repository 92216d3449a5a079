#pragma once
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>

namespace kolven {

// The GDAL functions the raster reader calls.
#define KOLVEN_GDAL_FUNCTIONS(X)                                                                                       \
  X(GDALAllRegister)                                                                                                   \
  X(GDALOpenEx) X(GDALClose) X(GDALGetRasterCount) X(GDALGetMetadata) X(GDALGetMetadataItem) X(GDALGetRasterBand)      \
      X(GDALGetRasterDataType) X(GDALDataTypeIsComplex) X(GDALGetRasterXSize) X(GDALGetRasterYSize)                    \
          X(GDALGetBlockSize) X(GDALGetDataTypeSizeBytes) X(GDALGetRasterNoDataValue) X(GDALGetRasterScale)            \
              X(GDALGetRasterOffset) X(GDALGetGeoTransform) X(GDALRasterIO) X(GDALSetCacheMax64) X(CPLSetErrorHandler) \
                  X(CPLQuietErrorHandler) X(CPLSetConfigOption) X(CSLFetchNameValue) X(CSLCount)

struct GdalLibrary {
#define KOLVEN_GDAL_FIELD(name) decltype(&::name) name = nullptr;
  KOLVEN_GDAL_FUNCTIONS(KOLVEN_GDAL_FIELD)
#undef KOLVEN_GDAL_FIELD
};

// GDAL, loaded the first time a raster is read, set to print nothing and to
// write nothing beside the files it reads; nullptr when it cannot be loaded.
// Loaded on demand because the library and all it links take a tenth of a
// second to load, which every start of the program would otherwise pay.
const GdalLibrary* gdalLibrary();

}  // namespace kolven
