// Stored forms read from save data: the shuffled sequence, byte vectors and
// byte lists, points, boxes and palettes, after a byte-order mark.
#include <cstddef>
#include <cstdint>

#include "foundation/uu/UUList.h"
#include "foundation/uu/UUMemoryStream.h"
#include "foundation/uu/UUShuffledSequence.h"
#include "foundation/uu/UUStream.h"
#include "foundation/uu/UUVector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    UUMemoryStream stream(data, static_cast<int32_t>(size));
    stream.ReadByteOrderMark();
    stream.SetError(0);

    UUShuffledSequence sequence(3);
    if (sequence.Read(stream))
        for (int i = 0; i < 8; ++i)
            sequence.Next();
    stream.SetError(0);

    UUVector<uint8_t> bytes;
    bytes.ReadFrom(stream);
    stream.SetError(0);
    UUList<uint8_t> list;
    list.ReadFrom(stream);
    stream.SetError(0);

    UUPointBase points[3];
    UUReadPoints(stream, points, 3);
    UUBoxBase boxes[2];
    UUReadBoxes(stream, boxes, 2);
    uint32_t palette[256];
    UUReadPalette(stream, palette);
    bool flags[5];
    stream.ReadBools(flags, 5);
    return 0;
}
