/*
 * Stores the rollups and sensor health of a recording in one binary file per recording path and
 * reads them back while the key still matches. An entry is the key, the totals, the spacing tally,
 * the bucket levels, the saved health and last a checksum; saving and loading must go through
 * these in the same order. The writer and the reader feed the bytes they pass into a checksum and
 * remember a failure, so callers can run through many fields and check once. Loading compares the
 * key first and the checksum last, and a mismatch gives nullopt.
 */
#include "airquality/rollup_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include <type_traits>

namespace {

constexpr quint32 MAGIC = 0x51524c43;  // "QRLC"
// Raised whenever the layout of an entry or of a bucket changes.
constexpr quint32 FORMAT_VERSION = 3;
// Sizes beyond these are not believed: a corrupt count must not make a huge allocation.
constexpr quint64 MAX_BUCKETS = 1 << 26;
constexpr quint64 MAX_BYTES = 1 << 28;

static_assert(std::is_trivially_copyable_v<RollupBucket>);
// A changed size stops the build here as a reminder to raise FORMAT_VERSION; fields swapped or
// retyped at the same size pass unnoticed and need it just as much.
static_assert(sizeof(RollupBucket) == 152, "the cache stores buckets as they lie in memory");
// Buckets start on an 8-byte boundary of the entry, as they do in memory (part of the format).
constexpr qint64 BUCKET_ALIGNMENT = 8;
static_assert(alignof(RollupBucket) <= BUCKET_ALIGNMENT &&
              sizeof(RollupBucket) % BUCKET_ALIGNMENT == 0);

// The zero bytes needed to reach the next boundary: at position 13 it is (8 - 5) % 8 = 3, and at
// 16 the outer remainder turns 8 into 0.
qint64 padding_at(qint64 position) {
    return (BUCKET_ALIGNMENT - position % BUCKET_ALIGNMENT) % BUCKET_ALIGNMENT;
}

// FNV-style mixing, eight bytes at a time: quick on tens of megabytes, and any changed byte
// changes the sum.
class Checksum {
public:
    void add(const char* data, qint64 size) {
        for (qint64 i = 0; i < size; ++i) {
            // Byte i of a word lands at bit 8 * i, the order memcpy() gives in add_block() on a
            // little-endian machine, so both ways lead to the same sum however the data is cut
            // into calls.
            pending_ |= quint64(static_cast<unsigned char>(data[i])) << (8 * filled_);
            if (++filled_ == 8) flush();
        }
    }
    // Bytes of whole words go through without the byte loop.
    void add_block(const char* data, qint64 size) {
        // Bytes first top up a word begun by an earlier call; after that, whole words line up with
        // the ones the byte loop would have formed.
        qint64 i = 0;
        while (filled_ != 0 && i < size) add(data + i++, 1);
        for (; i + 8 <= size; i += 8) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            mix(word);
        }
        add(data + i, size - i);
    }
    // Mixes in a last partial word, its unused high bytes zero, so this is for the end of the
    // data: bytes added afterwards would start a new word.
    quint64 value() {
        if (filled_ != 0) flush();
        return sum_;
    }

private:
    void mix(quint64 word) {
        // For a given word each step can be undone (the multiplier is odd), so sums that once
        // differ stay different while the words that follow are the same.
        sum_ = (sum_ ^ word) * 0x100000001b3ULL;
        sum_ ^= sum_ >> 29;
    }
    void flush() {
        mix(pending_);
        pending_ = 0;
        filled_ = 0;
    }
    quint64 sum_ = 0xcbf29ce484222325ULL;
    quint64 pending_ = 0;
    int filled_ = 0;
};

class EntryWriter {
public:
    explicit EntryWriter(QSaveFile& file) : file_(file) {}
    void bytes(const void* data, qint64 size) {
        if (size == 0 || failed_) return;
        checksum_.add_block(static_cast<const char*>(data), size);
        failed_ = file_.write(static_cast<const char*>(data), size) != size;
    }
    template <typename T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void blob(const QByteArray& data) {
        value(quint64(data.size()));
        bytes(data.constData(), data.size());
    }
    // The padding depends on the position in the file. It goes through bytes(), so the checksum
    // covers it and the reader has to read it too.
    void align() {
        static constexpr char zeros[BUCKET_ALIGNMENT]{};
        bytes(zeros, padding_at(file_.pos()));
    }
    bool finish() {
        const quint64 sum = checksum_.value();
        if (!failed_) failed_ = file_.write(reinterpret_cast<const char*>(&sum), 8) != 8;
        return !failed_;
    }

private:
    QSaveFile& file_;
    Checksum checksum_;
    bool failed_ = false;
};

class EntryReader {
public:
    explicit EntryReader(QFile& file) : file_(file) {}
    bool bytes(void* data, qint64 size) {
        if (size == 0) return ok_;
        // Failure sticks: later reads leave their target untouched, so value() then gives T{} and
        // a caller has to ask ok() before it believes a zero.
        if (!ok_ || file_.read(static_cast<char*>(data), size) != size) return ok_ = false;
        checksum_.add_block(static_cast<const char*>(data), size);
        return true;
    }
    template <typename T>
    T value() {
        T v{};
        bytes(&v, sizeof v);
        return v;
    }
    // `count` items read straight into `out`, with room to grow.
    template <typename T, typename Allocator>
    bool items(std::vector<T, Allocator>& out, quint64 count) {
        // count * sizeof(T) must not overflow, so the caller bounds `count` first: MAX_BUCKETS
        // buckets of 152 bytes are about 10.2 GB, far inside 64 bits.
        static_assert(std::is_trivially_copyable_v<T>);
        char padding[BUCKET_ALIGNMENT];
        if (!bytes(padding, padding_at(file_.pos()))) return false;
        // More than the entry holds: damaged, and no allocation is made for it.
        if (!ok_ || file_.pos() + static_cast<qint64>(count * sizeof(T)) > file_.size()) {
            return ok_ = false;
        }
        out.clear();
        out.reserve(with_room_to_grow(count));
        out.resize(count);
        return bytes(out.data(), static_cast<qint64>(count * sizeof(T)));
    }
    QByteArray blob() {
        const auto size = value<quint64>();
        if (!ok_ || size > MAX_BYTES) {
            ok_ = false;
            return {};
        }
        QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
        bytes(data.data(), data.size());
        return data;
    }
    // The stored checksum matches what was read, and nothing follows it.
    bool finish() {
        const quint64 sum = checksum_.value();
        quint64 stored = 0;
        if (!ok_ || file_.read(reinterpret_cast<char*>(&stored), 8) != 8) return false;
        return stored == sum && file_.atEnd();
    }
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }

private:
    QFile& file_;
    Checksum checksum_;
    bool ok_ = true;
};

void write_key(EntryWriter& out, const RollupCacheKey& key) {
    out.value(MAGIC);
    out.value(FORMAT_VERSION);
    out.blob(key.path.toUtf8());
    out.value(key.size);
    out.value(key.mtime_msecs);
    out.value(key.offset_secs);
}

bool key_matches(EntryReader& in, const RollupCacheKey& key) {
    if (in.value<quint32>() != MAGIC || in.value<quint32>() != FORMAT_VERSION) return false;
    if (in.blob() != key.path.toUtf8()) return false;
    // && reads the fields in the order write_key() wrote them, leaving the reader at end_offset on
    // a match. ok() comes last because a failed read gives 0, which would match an offset of 0.
    return in.value<qint64>() == key.size && in.value<qint64>() == key.mtime_msecs &&
           in.value<qint64>() == key.offset_secs && in.ok();
}

}  // namespace

std::optional<RollupCacheKey> rollup_cache_key(const QString& path, qint64 offset_secs) {
    const QFileInfo info(path);
    if (!info.isFile()) return std::nullopt;
    return RollupCacheKey{info.absoluteFilePath(), info.size(),
                          info.lastModified().toMSecsSinceEpoch(), offset_secs};
}

QString rollup_cache_folder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // The base directory specification: a relative path is to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::home().filePath(".cache");
    return QDir(base).filePath(QStringLiteral("quellaris"));
}

QString rollup_cache_file(const QString& folder, const QString& recording_path) {
    // The digest gives a name of fixed length without slashes. Size, time and offset are not in
    // it, so a new entry for the same path replaces the old one instead of piling up beside it.
    const QByteArray digest =
        QCryptographicHash::hash(recording_path.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(QStringLiteral("rollups-%1.bin").arg(QLatin1String(digest)));
}

std::optional<QString> save_rollup_cache(const QString& folder, const RollupCacheKey& key,
                                         const ScannedRecording& scanned) {
    if (!QDir().mkpath(folder)) return QStringLiteral("%1: cannot create the folder").arg(folder);
    QSaveFile file(rollup_cache_file(folder, key.path));
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    EntryWriter out(file);
    write_key(out, key);
    const RecordingRollups& rollups = scanned.rollups;
    // Values are stored at the width of their type, so changing a field's type changes the layout,
    // which load_rollup_cache() reads with types of its own.
    out.value(scanned.end_offset);
    out.value(rollups.rows);
    out.value(rollups.skipped_rows);
    out.value(rollups.first_msecs);
    out.value(rollups.last_msecs);
    out.value(rollups.last_row_msecs);
    const auto& tally = rollups.spacing.tally();
    out.value(quint64(tally.size()));
    for (const auto& [spacing, count] : tally) {
        out.value(spacing);
        out.value(count);
    }
    for (const RollupLevel& level : rollups.levels) {
        out.value(level.interval_msecs);
        out.value(quint64(level.buckets.size()));
        out.align();
        out.bytes(level.buckets.data(),
                  static_cast<qint64>(level.buckets.size() * sizeof(RollupBucket)));
    }
    out.blob(scanned.health.save());
    // Without commit() QSaveFile leaves an existing entry as it was.
    if (!out.finish() || !file.commit()) return file.errorString();
    return std::nullopt;
}

std::optional<ScannedRecording> load_rollup_cache(const QString& folder,
                                                  const RollupCacheKey& key) {
    QFile file(rollup_cache_file(folder, key.path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    EntryReader in(file);
    if (!key_matches(in, key)) return std::nullopt;
    ScannedRecording scanned;
    RecordingRollups& rollups = scanned.rollups;
    rollups.offset_secs = key.offset_secs;
    scanned.end_offset = in.value<qint64>();
    rollups.rows = in.value<qint64>();
    rollups.skipped_rows = in.value<qint64>();
    rollups.first_msecs = in.value<qint64>();
    rollups.last_msecs = in.value<qint64>();
    rollups.last_row_msecs = in.value<qint64>();
    const auto tally_size = in.value<quint64>();
    if (tally_size > MAX_BUCKETS) return std::nullopt;
    std::vector<std::pair<qint64, quint32>> tally;
    // The tally grows pair by pair and stops at the first failed read, so a wrong count costs no
    // more memory than the file has data for.
    for (quint64 i = 0; i < tally_size && in.ok(); ++i) {
        const auto spacing = in.value<qint64>();
        tally.emplace_back(spacing, in.value<quint32>());
    }
    rollups.spacing.set_tally(std::move(tally));
    for (int i = 0; i < ROLLUP_LEVELS; ++i) {
        RollupLevel& level = rollups.levels[i];
        if (in.value<qint64>() != ROLLUP_INTERVAL_MSECS[i]) return std::nullopt;
        const auto count = in.value<quint64>();
        if (!in.ok() || count > MAX_BUCKETS) return std::nullopt;
        if (!in.items(level.buckets, count)) return std::nullopt;
    }
    const QByteArray health = in.blob();
    // Until here the values were just bytes; the checksum decides whether they count. end_offset
    // must lie within the recording, as reading goes on from there.
    if (!in.finish() || scanned.end_offset > key.size || scanned.end_offset < 0) {
        return std::nullopt;
    }
    if (!scanned.health.restore(health)) return std::nullopt;
    return scanned;
}
