// Writer and reader throughput against bare zlib on the same bytes: about 8 MB of CSV- and
// INI-like text plus 1 MB of incompressible bytes, made here from fixed seeds. Built in CI,
// never run as a test; run it from an optimised build.
// Budgets (bench_budget.h), the goals the archive code was written to:
// - the writer at least 0.8 times bare zlib's raw deflate at level 8 on the same bytes
//   ("budget_x_base", ZlibDeflate as the base), and on the text an archive at most 1 % larger
//   than zlib's deflate stream ("size_x_zlib", headers included);
// - extraction at least 0.9 times bare raw inflate of zlib's stream (ZlibInflate as the base).
//   On the incompressible megabyte both streams are stored blocks: raw inflate only copies them,
//   while extraction also computes the CRC-32 over the megabyte, so that row stays far below 0.9.
#include <benchmark/benchmark.h>
#include <string>
#include <zlib.h>

#include "bench_budget.h"
#include "zip_test_util.h"
#include "ziparchive.h"

namespace {

const Bytes& Corpus(int which)
{
    static const Bytes text = Text(8 << 20, 1);
    static const Bytes noise = Incompressible(1 << 20, 2);
    return which == 0 ? text : noise;
}

Bytes WriteArchive(const Bytes& in)
{
    Bytes zip(in.size() + in.size() / 100 + 4096);
    ZipHandle* h =
        ZipCreateFrom(zip.data(), static_cast<uint32_t>(zip.size()), kZipMemory, nullptr);
    ZipWriterAdd(h, "corpus.csv", in.data(), static_cast<uint32_t>(in.size()), kZipMemory);
    uint64_t n = 0;
    ZipCloseWriter(h, &n);
    zip.resize(n);
    return zip;
}

void WriterDeflate(benchmark::State& state)
{
    const Bytes& in = Corpus(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state)
        size = WriteArchive(in).size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
    state.counters["archive_bytes"] = static_cast<double>(size);
    static double zlibSize[2] = {};  // zlib's deflate stream of each corpus, made once
    double& base = zlibSize[state.range(0)];
    if (base == 0)
        base = static_cast<double>(ZlibLevel8(in).size());
    state.counters["size_x_zlib"] = static_cast<double>(size) / base;
    if (state.range(0) == 0)
        state.counters["budget_size_x_zlib"] = 1.01;
    bench::BaseBudget(state, "ZlibDeflate/" + std::to_string(state.range(0)), 0.8);
}

void ZlibDeflate(benchmark::State& state)
{
    const Bytes& in = Corpus(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state)
        size = ZlibLevel8(in).size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
    state.counters["deflate_bytes"] = static_cast<double>(size);
}

void ReaderExtract(benchmark::State& state)
{
    const Bytes& in = Corpus(static_cast<int>(state.range(0)));
    const Bytes zip = WriteArchive(in);
    Bytes out(in.size() + 1);
    for (auto _ : state) {
        ZipHandle* h =
            ZipOpenFrom(zip.data(), static_cast<uint32_t>(zip.size()), kZipMemory, nullptr);
        benchmark::DoNotOptimize(
            ZipReaderUnzip(h, 0, out.data(), static_cast<uint32_t>(out.size()), kZipMemory));
        ZipCloseReader(h);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
    bench::BaseBudget(state, "ZlibInflate/" + std::to_string(state.range(0)), 0.9);
}

void ZlibInflate(benchmark::State& state)
{
    const Bytes& in = Corpus(static_cast<int>(state.range(0)));
    const Bytes deflated = ZlibLevel8(in);
    Bytes out(in.size() + 1);
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(deflated.data());
        z.avail_in = static_cast<uInt>(deflated.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
        inflateEnd(&z);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// Argument 0: the text corpus; 1: the incompressible megabyte.
BENCHMARK(WriterDeflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDeflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderExtract)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
