#pragma once
// Writes and reads the adventure's save files for tests and the dump tool,
// independently of the game's own code: a plain model of the sixteen
// packages, its bytes in either byte order, and the model read back from
// bytes (structure only; no value is checked against game data).
//
// Typical use:
//   SaveFileModel model;
//   model.mission.location = 7;
//   std::vector<uint8_t> file = BuildSaveFile(model);          // "II"
//   std::vector<uint8_t> twin = BuildSaveFile(model, true);    // "MM"
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SaveFilePoint {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const SaveFilePoint&) const = default;
};

// A shuffled sequence's stored form.
struct SaveFileSequence {
    int32_t first = 0;
    int32_t end = 0;
    int32_t position = 0;
    int32_t lastValue = 0;
    bool started = false;
    std::vector<int32_t> order;
    bool operator==(const SaveFileSequence&) const = default;
};

struct SaveFileMission {
    uint8_t mission = 0;
    int32_t location = 0;
    bool scrollOffsetValid = false;
    int16_t scrollOffset = 0;
    bool inSubscene = false;
    int32_t subsceneTable = 0;
    std::vector<uint8_t> flags, clues, equipment, items;
    std::vector<std::pair<int32_t, uint32_t>> visits;
    SaveFileSequence sequences[5];
    uint8_t selectedClue = 0;
    uint8_t equipmentPage = 0;
    std::vector<std::pair<int32_t, std::vector<int32_t>>> speech;
    bool introductionSeen = false;
    uint8_t pendingMission = 0;
    int32_t pendingLocation = 0;
    bool pendingLocationValid = false;
    int32_t pendingSubsceneTable = 0;
    bool pendingSubsceneValid = false;
    bool operator==(const SaveFileMission&) const = default;
};

struct SaveFileTile {
    bool started = false;
    SaveFilePoint emptyCell;
    std::vector<SaveFilePoint> points;
    bool operator==(const SaveFileTile&) const = default;
};

// The card count is faceUp's size; the pair lists hold half as many.
struct SaveFileConcentration {
    bool started = false;
    std::vector<bool> matched;
    std::vector<int32_t> pairKeys;
    std::vector<bool> faceUp;
    std::vector<SaveFilePoint> positions;
    bool operator==(const SaveFileConcentration&) const = default;
};

struct SaveFileCarousel {
    std::vector<int32_t> ids, states;
    std::vector<SaveFilePoint> slotPositions, trayPositions;
    bool operator==(const SaveFileCarousel&) const = default;
};

struct SaveFileDragDrop {
    std::vector<int32_t> states;
    std::vector<SaveFilePoint> slotPoints, trayPoints;
    bool operator==(const SaveFileDragDrop&) const = default;
};

struct SaveFileModel {
    SaveFileMission mission;              // 0
    SaveFileTile tile;                    // 1
    SaveFileConcentration concentration;  // 2
    std::vector<uint8_t> stones;          // 3
    std::vector<int32_t> cipher;          // 4
    SaveFileCarousel carousel;            // 5
    std::vector<int16_t> glyphs;          // 6
    std::vector<uint8_t> beacon;          // 7
    std::vector<uint8_t> grid;            // 8
    std::vector<uint8_t> herb;            // 9
    SaveFileDragDrop horseBrass;          // 10
    SaveFileDragDrop clock;               // 11
    SaveFileDragDrop jigsaw;              // 12
    SaveFileDragDrop lock;                // 13, then its rings
    std::vector<int32_t> lockRings;
    SaveFileDragDrop continent;  // 14
    SaveFileDragDrop mosaic;     // 15
    bool operator==(const SaveFileModel&) const = default;
};

inline constexpr int kSaveFilePackageCount = 16;
inline constexpr uint8_t kSaveFileVersion = 26;
inline constexpr const char* kSaveFileHeaderText = "Tamsel Brovaldi Adventure Save Data";

// The stored bytes of package id (0 to 15) of the model.
std::vector<uint8_t> BuildSavePackage(const SaveFileModel& model, int id, bool bigEndian = false);
// The whole file: header, version, mark, checksum, the sixteen packages.
std::vector<uint8_t> BuildSaveFile(const SaveFileModel& model, bool bigEndian = false);
// Sets the checksum field of a file (of at least 263 bytes) to the checksum
// of its bytes from 263 on, as after patching a value.
void FixSaveFileChecksum(std::vector<uint8_t>& file);
// The checksum of the bytes from 263 on.
uint32_t SaveFileChecksum(const std::vector<uint8_t>& file);

// Reads a whole file into the model; false with a message naming what was
// wrong (header, version, mark, checksum, the package that ends early).
// checksumMatches tells whether the checksum held (reading goes on when it
// does not, so that a damaged file can be looked at).
bool ParseSaveFile(const std::vector<uint8_t>& file, SaveFileModel& model, std::string& error,
                   bool* checksumMatches = nullptr);
// The model as text, one field a line.
std::string DumpSaveFile(const SaveFileModel& model);
// "01 0A ff" and the like into bytes; spaces and line breaks are skipped.
std::vector<uint8_t> HexBytes(const std::string& hex);
