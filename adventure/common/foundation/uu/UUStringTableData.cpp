// The string tables of the two programs: the texts they ship with, in the
// code page (Windows-1252). Ids are 16-bit; a grouped id is group x 1000 +
// index cut to 16 bits. An id missing here leaves the caller's default.
#include "foundation/uu/UUStringTable.h"

namespace {
// Shared by both programs.
#define UU_COMMON_STRINGS                                                                                          \
    {425, "Tamsel Brovaldi - Erreur"},          /* caption of the error box */                                    \
        {426, "<fichier inconnu>"},             /* file of an error that names none */                              \
        {428, "Erreur syst\xE8me inconnue."},   /* system error without a text */                                   \
        {475, "Tamsel"},                        /* volume label of the data disc */                                 \
        {47320, "Veuillez r\xE9ins\xE9rer le CD de Tamsel Brovaldi"}, /* disc prompt (group 375, 0) */             \
        {47321, "Pas de CD"}                                           /* its caption (group 375, 1) */

const UUStringTableEntry kAdventureStrings[] = {
    UU_COMMON_STRINGS,
    {16248, "Tamsel.mms"},  // script files (group 475)
    {17248, "Tbpic.mmp"},   // picture files (group 476)
    {17249, "Tbcmpic.mmp"},
    {17250, "Tbhdpic.mmp"},
    {18248, "Tbsnd.mma"},   // sound files (group 477)
    {18249, "Tbcmsnd.mma"},
    {18250, "Tbhdsnd.mma"},
    {22248, "TBfilm.mmf"},  // film files (group 481)
};

const UUStringTableEntry kExploreStrings[] = {
    UU_COMMON_STRINGS,
    {16248, "Explore.mms"}, // script files (group 475)
    {17248, "Tbpic.mmp"},   // picture files (group 476)
    {17249, "Tbcmpic.mmp"},
    {17250, "Tbexpic.mmp"},
    {17251, "Tbhdpic.mmp"},
    {18248, "Tbsnd.mma"},   // sound files (group 477)
    {18249, "Tbcmsnd.mma"},
    {18250, "Tbexsnd.mma"},
    {18251, "Tbhdsnd.mma"},
};

#undef UU_COMMON_STRINGS
} // namespace

const UUStringTable UUAdventureStringTable = {kAdventureStrings,
                                              static_cast<int32_t>(sizeof kAdventureStrings / sizeof kAdventureStrings[0])};
const UUStringTable UUExploreStringTable = {kExploreStrings,
                                            static_cast<int32_t>(sizeof kExploreStrings / sizeof kExploreStrings[0])};
