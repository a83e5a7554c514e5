// A peer of our DXF reader for compare_dxf_peers.sh: GDAL/OGR (Debian
// libgdal-dev) opens FILE with its DXF driver and reads every feature of
// every layer (each one's geometry built, then let go). Prints the seconds
// of the read and the number of features.
#include <gdal.h>
#include <ogr_api.h>

#include <chrono>
#include <cstdio>

int main(int Argc, char** Argv) {
  if (Argc != 2) return 2;
  GDALAllRegister();
  const auto Start = std::chrono::steady_clock::now();
  const char* const Drivers[] = {"DXF", nullptr};
  GDALDatasetH Data = GDALOpenEx(Argv[1], GDAL_OF_VECTOR | GDAL_OF_READONLY, Drivers, nullptr, nullptr);
  if (!Data) {
    std::fprintf(stderr, "GDAL cannot open %s\n", Argv[1]);
    return 1;
  }
  long Count = 0;
  for (int L = 0; L < GDALDatasetGetLayerCount(Data); ++L) {
    OGRLayerH Layer = GDALDatasetGetLayer(Data, L);
    OGR_L_ResetReading(Layer);
    while (OGRFeatureH Feature = OGR_L_GetNextFeature(Layer)) {
      if (OGR_F_GetGeometryRef(Feature)) ++Count;
      OGR_F_Destroy(Feature);
    }
  }
  GDALClose(Data);
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  std::printf("%.4f %ld features\n", Seconds, Count);
  return 0;
}
