// Finding areas for the viewer: the short names FAREAS.IDX gives them, and the area a
// sysop names on the command line. Both read their files record by record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "records/area_record.h"
#include "records/record_file.h"

// The first FAREAS.IDX name of each area index. An area index has 16 bits, so however
// long FAREAS.IDX is, this holds at most 65536 names. A missing or unreadable FAREAS.IDX
// gives none.
std::map<std::int16_t, std::string> areaShortNames(FileSystem& files, std::string_view path);

// The FAREAS.DAT record (of areaCount in the open areaFile) that `wanted` names: a
// FAREAS.IDX name, else a number as the console shows areas (1 for the first), else the
// base name of an area's .FB, each in any letter case. *areaNo is areaCount when nothing
// matches.
Status findArea(FileSystem& files, std::string_view areaIndexPath, RecordFile& areaFile,
                std::int64_t areaCount, std::string_view wanted, std::int64_t* areaNo,
                AreaRecord* area);
