#include "data/raster_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/failure_messages.h"
#include "core/text_case.h"
#include "data/gdal_library.h"
#include "data/kept_rows.h"
#include "platform/files.h"

namespace kolven {

namespace {

// The largest block GDAL may have to hold whole to read one row: a raster
// stored as one compressed strip of a huge size must be refused, not read.
constexpr double kMaxBlockBytes = 256.0 * 1024 * 1024;

const GdalLibrary& gdal() { return *gdalLibrary(); }

struct DatasetCloser {
  void operator()(void* dataset) const {
    if (dataset != nullptr) gdal().GDALClose(GDALDatasetH(dataset));
  }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "[180x360] temp (32-bit floating-point)": two sizes in the brackets.
bool describesTwoDimensions(const char* description) {
  const char* open = std::strchr(description, '[');
  const char* close = open ? std::strchr(open, ']') : nullptr;
  if (!close) return false;
  int crosses = 0;
  for (const char* c = open; c < close; ++c) crosses += *c == 'x';
  return crosses == 1;
}

// The part of a subdataset's name after its last colon: the variable.
std::string_view variableOf(const char* subdatasetName) {
  std::string_view name = subdatasetName;
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

Dataset openDataset(const std::string& path) {
  return Dataset(gdal().GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
}

// The subdataset the name asks for (by its variable), or the first 2-D one.
Dataset openSubdataset(GDALDatasetH parent, const std::string& variable, const std::string& name) {
  char** list = gdal().GDALGetMetadata(parent, "SUBDATASETS");
  for (int k = 1;; ++k) {
    const std::string key = "SUBDATASET_" + std::to_string(k);
    const char* path = gdal().CSLFetchNameValue(list, (key + "_NAME").c_str());
    if (path == nullptr) break;
    const char* description = gdal().CSLFetchNameValue(list, (key + "_DESC").c_str());
    const bool wanted = variable.empty() ? description != nullptr && describesTwoDimensions(description)
                                         : upperCase(variableOf(path)) == upperCase(variable);
    if (!wanted) continue;
    Dataset dataset = openDataset(path);
    if (!dataset) throw failure(Failure::GridFileDamaged, {name});
    return dataset;
  }
  if (variable.empty()) throw failure(Failure::GridNotTwoDimensional, {name});
  throw failure(Failure::NoSuchBand, {name});
}

class RasterSource final : public GridSource {
 public:
  RasterSource(const std::string& name, const GridFileName& parts) : name_(name) {
    // Only a regular file on disk is opened, never GDAL's own virtual paths.
    const std::string host = platform::hostPath(parts.file);
    platform::FileReader probe;
    if (!probe.open(parts.file) || host.rfind("/vsi", 0) == 0) throw failure(Failure::NoFile, {name});
    if (gdalLibrary() == nullptr) throw failure(Failure::RastersNeedGdal);
    dataset_ = openDataset(host);
    if (!dataset_) throw failure(Failure::GridFileDamaged, {name});
    const bool byBand = allDigits(parts.selector);
    const std::string variable = byBand ? "" : parts.selector;
    if (gdal().GDALGetRasterCount(dataset_.get()) == 0 || !variable.empty()) {
      if (gdal().CSLCount(gdal().GDALGetMetadata(dataset_.get(), "SUBDATASETS")) == 0) {
        if (variable.empty()) throw failure(Failure::GridNotTwoDimensional, {name});
        // A file of one variable opens as that variable.
        const char* own =
            gdal().GDALGetRasterCount(dataset_.get()) > 0
                ? gdal().GDALGetMetadataItem(gdal().GDALGetRasterBand(dataset_.get(), 1), "NETCDF_VARNAME", nullptr)
                : nullptr;
        if (own == nullptr || upperCase(own) != upperCase(variable)) throw failure(Failure::NoSuchBand, {name});
      } else {
        dataset_ = openSubdataset(dataset_.get(), variable, name);
      }
    }
    const int bandNumber = byBand ? std::atoi(parts.selector.substr(0, 6).c_str()) : 1;
    if (bandNumber < 1 || bandNumber > gdal().GDALGetRasterCount(dataset_.get()))
      throw failure(Failure::NoSuchBand, {name});
    band_ = gdal().GDALGetRasterBand(dataset_.get(), bandNumber);
    if (band_ == nullptr) throw failure(Failure::GridFileDamaged, {name});

    const GDALDataType type = type_ = gdal().GDALGetRasterDataType(band_);
    if (type == GDT_Unknown || gdal().GDALDataTypeIsComplex(type)) throw failure(Failure::GridTypeNotRead, {name});
    width_ = gdal().GDALGetRasterXSize(dataset_.get());
    height_ = gdal().GDALGetRasterYSize(dataset_.get());
    if (width_ > kMaxGridSide || height_ > kMaxGridSide) throw failure(Failure::GridTooManyCells);
    if (width_ < 1 || height_ < 1) throw failure(Failure::GridHasNoValue, {name});
    int blockX = 0, blockY = 0;
    gdal().GDALGetBlockSize(band_, &blockX, &blockY);
    if (double(blockX) * double(blockY) * gdal().GDALGetDataTypeSizeBytes(type) > kMaxBlockBytes)
      throw failure(Failure::DataGridTooLarge);

    int has = 0;
    noData_ = gdal().GDALGetRasterNoDataValue(band_, &has);
    hasNoData_ = has != 0 && !std::isnan(noData_);
    scale_ = gdal().GDALGetRasterScale(band_, &has);
    if (!has || !std::isfinite(scale_)) scale_ = 1;
    offset_ = gdal().GDALGetRasterOffset(band_, &has);
    if (!has || !std::isfinite(offset_)) offset_ = 0;

    shape_.columns = width_;
    shape_.rows = height_;
    double gt[6];
    // Without coordinates the raster's first row is its top, as a picture's.
    flipY_ = true;
    if (gdal().GDALGetGeoTransform(dataset_.get(), gt) == CE_None && gt[1] != 0 && gt[5] != 0 && std::isfinite(gt[0]) &&
        std::isfinite(gt[1]) && std::isfinite(gt[3]) && std::isfinite(gt[5])) {
      if (gt[2] != 0 || gt[4] != 0) throw failure(Failure::GridRotated, {name});
      flipX_ = gt[1] < 0;
      flipY_ = gt[5] < 0;
      shape_.cellX = std::fabs(gt[1]);
      shape_.cellY = std::fabs(gt[5]);
      shape_.firstX = gt[0] + ((flipX_ ? width_ - 1 : 0) + 0.5) * gt[1];
      shape_.firstY = gt[3] + ((flipY_ ? height_ - 1 : 0) + 0.5) * gt[5];
    }
  }

  const GridShape& shape() const override { return shape_; }

  void readKept(const KeptPart& part, SurfaceGrid& grid) override {
    // Single values as they are need no widening; every other type is read
    // as doubles and scaled.
    if (type_ == GDT_Float32 && scale_ == 1 && offset_ == 0)
      readRows<float>(part, grid, GDT_Float32);
    else
      readRows<double>(part, grid, GDT_Float64);
  }

 private:
  static constexpr int kRowsPerRead = 64;

  // The kept rows a few at a time where the steps keep them all, one at a
  // time where they skip some.
  template <typename T>
  void readRows(const KeptPart& part, SurfaceGrid& grid, GDALDataType as) {
    const int perRead = part.stepY == 1 ? kRowsPerRead : 1;
    std::vector<T> rows(size_t(perRead) * size_t(part.nx));
    const int xOffset = flipX_ ? width_ - part.nx : 0;
    KeptRows kept(grid);
    for (int j = 1; j <= grid.pointsY; j += perRead) {
      const int count = std::min(perRead, grid.pointsY - j + 1);
      const int32_t r = fileRow(part, j);
      // The raster's rows run the other way when its first line is its top.
      const int top = flipY_ ? height_ - r - count : r;
      if (gdal().GDALRasterIO(band_, GF_Read, xOffset, top, part.nx, count, rows.data(), part.nx, count, as, 0, 0) !=
          CE_None)
        throw failure(Failure::CannotRead, {name_});
      for (int k = 0; k < count; ++k) {
        const T* row = &rows[size_t(flipY_ ? count - 1 - k : k) * size_t(part.nx)];
        float* into = kept.row(j + k);
        for (int i = 1; i <= grid.pointsX; ++i) {
          const int32_t c = fileColumn(part, i);
          const T raw = row[size_t(flipX_ ? part.nx - 1 - c : c)];
          into[i - 1] = hasNoData_ && double(raw) == noData_ ? NAN : heightOf(double(raw) * scale_ + offset_, c, r + k);
        }
      }
    }
    kept.flush();
    grid.hasHoles |= kept.holes();
  }

  std::string name_;
  Dataset dataset_;
  GDALDataType type_ = GDT_Unknown;
  GDALRasterBandH band_ = nullptr;
  int width_ = 0, height_ = 0;
  bool flipX_ = false, flipY_ = false;
  bool hasNoData_ = false;
  double noData_ = 0, scale_ = 1, offset_ = 0;
  GridShape shape_;
};

}  // namespace

std::unique_ptr<GridSource> openRasterSource(const std::string& name, const GridFileName& parts) {
  return std::make_unique<RasterSource>(name, parts);
}

}  // namespace kolven
