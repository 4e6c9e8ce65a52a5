#pragma once

#include <QString>
#include <optional>

#include "airquality/recording_scan.h"

// A finished recording never changes, so its rollups are kept in a cache file and a history opens
// again without reading its rows. The cache is only a cache: an entry counts only when the path,
// size, modification time, time zone offset and format all match and its checksum holds;
// anything else is read from the recording again.

struct RollupCacheKey {
    QString path;  // absolute
    qint64 size = 0;
    qint64 mtime_msecs = 0;
    qint64 offset_secs = 0;  // the standard offset the intervals are aligned to
};

// The key of `path` as it is now; nullopt when it cannot be looked at.
std::optional<RollupCacheKey> rollup_cache_key(const QString& path, qint64 offset_secs);

// $XDG_CACHE_HOME/quellaris, or ~/.cache/quellaris.
QString rollup_cache_folder();

// Writes the entry for `key` (replacing the file only once it is whole). nullopt on success,
// otherwise why not.
std::optional<QString> save_rollup_cache(const QString& folder, const RollupCacheKey& key,
                                         const ScannedRecording& scanned);

// The entry for `key`, or nullopt when there is none that matches and is whole (its sensor
// health included).
std::optional<ScannedRecording> load_rollup_cache(const QString& folder, const RollupCacheKey& key);

// The cache file of a recording's path inside `folder`.
QString rollup_cache_file(const QString& folder, const QString& recording_path);
