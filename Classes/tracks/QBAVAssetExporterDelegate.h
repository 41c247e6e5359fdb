#pragma once
#include "Platform/Foundation/Error.h"

#include <optional>

class QBAVAssetExporter;

/// Told, on the main thread, how an export ended: exactly once per started exporter.
class QBAVAssetExporterDelegate {
public:
    virtual ~QBAVAssetExporterDelegate() = default;
    /// The track's URL now names the exported file.
    virtual void assetExporterDidExportTrack(QBAVAssetExporter& exporter) = 0;
    virtual void assetExporterDidFailWithError(QBAVAssetExporter& exporter, const std::optional<platform::Error>& error) = 0;
};
