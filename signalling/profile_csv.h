// Profile CSV: the phonebook's text form of station profiles. A header line names the columns
// (49 known names, matched without regard to case), then one station per line, fields by
// position. The reader fills caller-owned records; the writer appends to a caller-owned string.
// Threads: no shared state; any thread, several at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec_catalogue.h"
#include "stationprofile.h"

// At most this many stations are read from one text; later lines are ignored.
constexpr int kMaxImportedProfiles = 4096;

// Column names in their canonical order; a phonebook the application saves has all of them.
constexpr int kCsvColumnCount = 49;
extern const char* const kCsvColumnNames[kCsvColumnCount];

// Reads the stations of a profile CSV text and appends them to *out (at most 4096). The text ends
// at length or at its first NUL byte. Each station starts from the reader defaults (jitter buffer
// 100, reqCodec 255, answerMode 255, sampleRate 48000, locked) and takes its fields by column.
// Reading stops at the first empty line. A header with fewer than 4 known names gives none.
// deviceType selects the codec catalogue for "Encoder" and "req codec" (the phonebook passes 0).
// Returns the number of stations appended.
int ParseProfilesCsv(const char* text,
                     size_t length,
                     DeviceType deviceType,
                     int32_t locked,
                     std::vector<StationProfile>* out);

// As ParseProfilesCsv, into an emptied *out. Returns the number of stations.
int ImportProfilesCsv(const char* text,
                      size_t length,
                      std::vector<StationProfile>* out,
                      DeviceType deviceType,
                      int32_t locked);

// Appends the header line and one line per station to *out, each line ended by "\r\n". Device
// type 39 writes its 41-column layout; every other value (the application passes 31) writes all
// 49 columns in canonical order. Texts that hold a comma or a double quote are quoted with inner
// quotes doubled, and a line break inside a text is written as a space.
void ExportProfilesCsv(DeviceType deviceType,
                       const StationProfile* const* stations,
                       int count,
                       std::string* out);
