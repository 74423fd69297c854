#pragma once
// A buffered input over bytes in memory that offers its data in runs of
// scripted lengths, to show how readers cope with short, odd and empty runs.
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/uu/UUBufferedInput.h"

namespace support {

class ScriptedBufferedInput : public UUBufferedInput {
public:
    // runs: the most each Peek offers, in turn (cycled); 0 offers nothing
    // until the next Fill. An empty script offers everything at once.
    ScriptedBufferedInput(std::vector<uint8_t> data, std::vector<int32_t> runs, bool bigEndian = false)
        : data_(std::move(data)), runs_(std::move(runs)), bigEndian_(bigEndian)
    {
    }

    bool IsBigEndian() const override { return bigEndian_; }
    bool AtEnd() const override { return position_ >= static_cast<int32_t>(data_.size()); }
    int32_t GetPosition() const override { return position_; }
    int32_t Seek(int32_t position) override
    {
        ++seeks;
        position_ = position < 0 ? 0 : position > Size() ? Size() : position;
        return position_;
    }
    void Fill() override
    {
        ++fills;
        filled_ = true;
    }
    int32_t Peek(const uint8_t** data) override
    {
        *data = data_.data() + position_;
        int32_t limit = Size() - position_;
        if (!runs_.empty()) {
            int32_t run = runs_[next_ % runs_.size()];
            if (run == 0 && filled_)
                run = limit; // a fill brings everything
            if (run < limit)
                limit = run;
        }
        return limit;
    }
    void Consume(int32_t n) override
    {
        position_ += n;
        ++next_;
        filled_ = false;
    }
    int32_t GetError() const override { return error; }

    int fills = 0;
    int seeks = 0;
    int32_t error = 0;

private:
    int32_t Size() const { return static_cast<int32_t>(data_.size()); }

    std::vector<uint8_t> data_;
    std::vector<int32_t> runs_;
    bool bigEndian_;
    int32_t position_ = 0;
    size_t next_ = 0;
    bool filled_ = false;
};

// Makes an owned scripted input.
inline UUOwned<UUBufferedInput> MakeScriptedInput(std::vector<uint8_t> data, std::vector<int32_t> runs,
                                                  ScriptedBufferedInput** out = nullptr, bool bigEndian = false)
{
    auto* input = ALMake<ScriptedBufferedInput>(std::move(data), std::move(runs), bigEndian);
    if (out != nullptr)
        *out = input;
    return UUOwned<UUBufferedInput>(input);
}

} // namespace support
