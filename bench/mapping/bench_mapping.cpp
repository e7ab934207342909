// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Mapping API replies into reply models, beside a bare JSON parse of the same bytes. Two replies: a large live
// detail and a list of 1,000 lives. "Parse" is QJsonDocument alone; "Map" maps the parsed document into models;
// "ParseAndMap" is what a data engine's caller pays in all. Target: Map costs at most twice Parse.

#include "core/models/ReplyModels.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

QJsonObject liveJson(int i)
{
    return {{QStringLiteral("id"), 100000 + i},
            {QStringLiteral("title"), QStringLiteral("心血管介入新进展 第%1期").arg(i)},
            {QStringLiteral("introduction"), QStringLiteral("本期邀请多位专家围绕临床热点展开讨论。").repeated(3)},
            {QStringLiteral("start_time"), QStringLiteral("2026-12-16 19:00:00")},
            {QStringLiteral("end_time"), QStringLiteral("2026-12-16 21:00:00")},
            {QStringLiteral("img_thumb"), QStringLiteral("lives/%1/cover.jpg").arg(i)},
            {QStringLiteral("live_status"), i % 4},
            {QStringLiteral("pushlivetype"), QStringLiteral("2")},
            {QStringLiteral("access_type"), QStringLiteral("1")},
            {QStringLiteral("room_id"), 880000 + i},
            {QStringLiteral("channels"), 4},
            {QStringLiteral("has_survey"), QStringLiteral("1")},
            {QStringLiteral("is_show_gift"), true},
            {QStringLiteral("checkinfo"), QStringLiteral("0")},
            {QStringLiteral("share_url"), QStringLiteral("https://www.example.org/share/%1").arg(i)},
            {QStringLiteral("watermark_url"), QStringLiteral("lives/%1/watermark.png").arg(i)},
            {QStringLiteral("is_use_watermark"), QStringLiteral("1")},
            {QStringLiteral("unknown_extra"), QStringLiteral("ignored")}};
}

QJsonObject lecturerJson(int i)
{
    return {{QStringLiteral("id"), 20000 + i},
            {QStringLiteral("uasid"), QString::number(30000 + i)},
            {QStringLiteral("nickname"), QStringLiteral("专家%1").arg(i)},
            {QStringLiteral("joptitle"), QStringLiteral("主任医师")},
            {QStringLiteral("introduce"), QStringLiteral("长期从事临床与教学工作。")},
            {QStringLiteral("avatar"), QStringLiteral("avatars/%1.png").arg(i)},
            {QStringLiteral("created_at"), QStringLiteral("2026-01-01 00:00:00")}};
}

QByteArray liveDetailReply()
{
    QJsonArray speak, zhubo, zhuchiren, files, special, targets;
    for (int i = 0; i < 200; ++i)
        speak.append(lecturerJson(i));
    for (int i = 0; i < 20; ++i) {
        zhubo.append(lecturerJson(1000 + i));
        zhuchiren.append(lecturerJson(2000 + i));
    }
    for (int i = 0; i < 500; ++i)
        files.append(QJsonObject{{QStringLiteral("id"), 40000 + i},
                                 {QStringLiteral("name"), QStringLiteral("第%1页.pdf").arg(i)},
                                 {QStringLiteral("type"), QStringLiteral("pdf")},
                                 {QStringLiteral("originpath"), QStringLiteral("files/%1.pdf").arg(i)},
                                 {QStringLiteral("orderNumber"), i}});
    for (int i = 0; i < 100; ++i)
        special.append(QJsonObject{{QStringLiteral("id"), 50000 + i},
                                   {QStringLiteral("title"), QStringLiteral("专题%1").arg(i)},
                                   {QStringLiteral("img_small"), QStringLiteral("special/%1.png").arg(i)},
                                   {QStringLiteral("live_status"), QStringLiteral("3")}});
    for (int i = 0; i < 50; ++i)
        targets.append(QJsonObject{{QStringLiteral("id"), i},
                                   {QStringLiteral("type"), QStringLiteral("1")},
                                   {QStringLiteral("img"), QStringLiteral("t.png")},
                                   {QStringLiteral("title"), QStringLiteral("目标")},
                                   {QStringLiteral("desc"), QStringLiteral("说明")},
                                   {QStringLiteral("detail_url"), QStringLiteral("https://www.example.org/t")}});
    const QJsonObject data{
        {QStringLiteral("video"), liveJson(1)},
        {QStringLiteral("video_sign"), QStringLiteral("0123456789abcdef")},
        {QStringLiteral("setupview"), QJsonObject{{QStringLiteral("is_trtc"), 1},
                                                  {QStringLiteral("is_show_comment"), QStringLiteral("1")},
                                                  {QStringLiteral("layout_mode"), QStringLiteral("1")}}},
        {QStringLiteral("speak"), speak},
        {QStringLiteral("zhubo"), zhubo},
        {QStringLiteral("zhuchiren"), zhuchiren},
        {QStringLiteral("file"), files},
        {QStringLiteral("special_live"), special},
        {QStringLiteral("tag_live"), special},
        {QStringLiteral("topic"), QJsonObject{{QStringLiteral("id"), 7501},
                                              {QStringLiteral("title"), QStringLiteral("讨论区")},
                                              {QStringLiteral("topic_id"), QStringLiteral("7501")},
                                              {QStringLiteral("target"), targets}}},
        {QStringLiteral("record_video_info"),
         QJsonObject{{QStringLiteral("record_file"), QStringLiteral("records/1/full.mp4")},
                     {QStringLiteral("lvb_record"), QJsonObject{{QStringLiteral("timeline"), QJsonArray()}}}}},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

QByteArray liveListReply()
{
    QJsonArray lives;
    for (int i = 0; i < 1000; ++i)
        lives.append(liveJson(i));
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), lives}})
        .toJson(QJsonDocument::Compact);
}

const QByteArray &detailBytes()
{
    static const QByteArray bytes = liveDetailReply();
    return bytes;
}

const QByteArray &listBytes()
{
    static const QByteArray bytes = liveListReply();
    return bytes;
}

void Parse(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void MapDetail(benchmark::State &state)
{
    const QJsonObject reply = QJsonDocument::fromJson(detailBytes()).object();
    for (auto _ : state) {
        auto detail = JsonModel::fromJson<LiveDetailModel>(reply.value(QStringLiteral("data")).toObject());
        if (!detail || detail->file.size() != 500)
            state.SkipWithError("mapping failed");
        benchmark::DoNotOptimize(detail);
    }
}

void MapList(benchmark::State &state)
{
    const QJsonObject reply = QJsonDocument::fromJson(listBytes()).object();
    for (auto _ : state) {
        auto lives = JsonModel::listFromJson<LiveModel>(reply.value(QStringLiteral("data")).toArray());
        if (lives.size() != 1000)
            state.SkipWithError("mapping failed");
        benchmark::DoNotOptimize(lives);
    }
}

void ParseAndMapDetail(benchmark::State &state)
{
    for (auto _ : state) {
        const QJsonObject reply = QJsonDocument::fromJson(detailBytes()).object();
        auto detail = JsonModel::fromJson<LiveDetailModel>(reply.value(QStringLiteral("data")).toObject());
        benchmark::DoNotOptimize(detail);
    }
}

void ParseAndMapList(benchmark::State &state)
{
    for (auto _ : state) {
        const QJsonObject reply = QJsonDocument::fromJson(listBytes()).object();
        auto lives = JsonModel::listFromJson<LiveModel>(reply.value(QStringLiteral("data")).toArray());
        benchmark::DoNotOptimize(lives);
    }
}

} // namespace

BENCHMARK_CAPTURE(Parse, LiveDetail, detailBytes());
BENCHMARK(MapDetail);
BENCHMARK(ParseAndMapDetail);
BENCHMARK_CAPTURE(Parse, LiveList1000, listBytes());
BENCHMARK(MapList);
BENCHMARK(ParseAndMapList);

int main(int argc, char **argv)
{
    // glibc adapts its mmap and trim thresholds to the blocks freed so far, so without this the timings depend on
    // which benchmark ran before (a large parse makes every later list allocation fault its pages in afresh).
    // Fixed thresholds give every benchmark the same allocator, as in a long-running client.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
