// Durable saves: one save of an image of 64 KB or 1 MB through the saves manager (main file, read
// back, backup copy; each written beside its target, synced, renamed, folder synced) against SQLite
// replacing a blob of the same size in a table (synchronous=FULL, rollback journal), both in the
// same folder on disk (the working folder, or $Q_BENCH_SAVES_DIR).
#include "game_framework/SavesManager.h"
#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "meta/ClassRegistration.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/Serializable.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A string member of a serialisable object carries the payload through the saves manager, while
// SQLite takes the same bytes as a bound blob. Both benchmarks take their size from the argument
// and their content from Payload, and do their set-up before the timed loop, so an iteration is
// one save or one row replacement.
class qCBenchSaveBlob : public qISerializable
{
    Q_META_CLASS(qCBenchSaveBlob, 0x7E5C32B1u)

public:
    qCTString<qChar> m_sData;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && s.SerializeString(m_sData, nullptr); }
};

Q_META_CLASS_REGISTER(qCBenchSaveBlob, qISerializable, MetaClassOption_None, nullptr)

namespace
{
std::string BenchFolder()
{
    // An empty variable counts as unset.
    const char* env = std::getenv("Q_BENCH_SAVES_DIR");
    std::string folder = env && *env ? env : (std::filesystem::current_path() / "bench-saves").string();
    std::filesystem::create_directories(folder);
    return folder;
}

std::string Payload(size_t size)
{
    std::string s(size, 'x');
    // 7919 leaves 15 modulo 26, so the text runs a, p, e, t and so on through all 26 letters
    // before repeating. It holds no zero byte, which lets the save side build its string from
    // c_str() at full length.
    for (size_t i = 0; i < size; ++i)
        s[i] = char('a' + (i * 7919u) % 26);
    return s;
}

void BM_DurableSave(benchmark::State& state)
{
    EnsureMetaStarted();
    const std::string folder = BenchFolder();
    GetSavesManager().Init("Tiklins"_qs, FromPosixPath((folder + "/").c_str()));
    qCBenchSaveBlob blob;
    blob.m_sData = qCTString<qChar>(Payload(size_t(state.range(0))).c_str());
    qSSaveBuffer buffer;
    buffer.Setup(&blob, "BenchSave"_qs);
    for (auto _ : state)
    {
        GetSavesManager().StartSaveOne(buffer, 0.0f);
        if (buffer.m_eResult != SaveResult_Ok)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(i64(state.iterations()) * state.range(0));
}

void BM_SqliteBlobReplace(benchmark::State& state)
{
    const std::string path = BenchFolder() + "/bench.sqlite";
    // A database left by an earlier run would make CREATE TABLE fail; removing a file that does
    // not exist is no error.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        state.SkipWithError("sqlite open failed");
        return;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                     "CREATE TABLE saves(name TEXT PRIMARY KEY, data BLOB);", nullptr, nullptr, nullptr);
    const std::string payload = Payload(size_t(state.range(0)));
    sqlite3_stmt* stmt = nullptr;
    // Prepared once, so parsing stays out of the timing. The fixed primary key makes each insert
    // replace the one row instead of growing the table.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO saves(name, data) VALUES('BenchSave', ?)", -1, &stmt, nullptr);
    for (auto _ : state)
    {
        // SQLITE_STATIC makes SQLite read the payload in place, so it must stay unchanged until
        // the statement is finalized.
        sqlite3_bind_blob(stmt, 1, payload.data(), int(payload.size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            state.SkipWithError("sqlite write failed");
        // A stepped statement has to be reset before it can be bound again.
        sqlite3_reset(stmt);
    }
    // The statement goes first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetBytesProcessed(i64(state.iterations()) * state.range(0));
}
} // namespace

BENCHMARK(BM_DurableSave)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteBlobReplace)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
