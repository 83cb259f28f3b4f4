// Request tables: a descriptor per table, rows appended as they are saved, the table list kept
// growable so that no table is ever left out of it.
#include "codec/table_writer.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "codec/packet_text.h"
#include "codec/request_codes.h"
#include "codec/request_writer.h"
#include "codec/rs_columns.h"
#include "support/packet_value.h"
#include "wire/text_escape.h"

namespace velt {
namespace {

// Column names longer than this (less the cursor name) travel as the binary value _RS_FIELDS_n.
constexpr std::size_t kDescriptorNames = 1984;

// Writes _RS_<n> as "cursor;columns;names;first row". When the names and cursor name together pass
// kDescriptorNames, the descriptor carries "$_RS_FIELDS_<n>" instead, and the names go as a binary
// pair under that name. For example, cursor "first" with 2103 characters of names takes the second
// path.
int StoreDescriptor(velt::PacketSession& session, const char* cursorName, const char* names) {
  const RsState& rs = session.rs;
  char name[32];
  std::snprintf(name, sizeof name, "_RS_%d", rs.nRsCount);
  const std::size_t namesLength = std::strlen(names);
  char value[2100];
  int n;
  // The cursor name's length counts against the same bound, so a 5-character cursor leaves 1979
  // characters for the names.
  if (namesLength <= kDescriptorNames - std::strlen(cursorName)) {
    n = std::snprintf(value, sizeof value, "%s;%d;%s;%d", cursorName, rs.nColNum, names, rs.nFirstRow);
    return StorePair(session, name, std::string_view(value, static_cast<std::size_t>(n)));
  }
  n = std::snprintf(value, sizeof value, "%s;%d;$_RS_FIELDS_%d;%d", cursorName, rs.nColNum, rs.nRsCount,
                    rs.nFirstRow);
  const int rc = StorePair(session, name, std::string_view(value, static_cast<std::size_t>(n)));
  if (rc != 0) return rc;
  std::snprintf(name, sizeof name, "_RS_FIELDS_%d", rs.nRsCount);
  return StoreBinary(session, name, reinterpret_cast<const unsigned char*>(names), static_cast<long>(namesLength));
}

// pszColNames: the names without any space, tab, carriage return or line feed.
bool KeepNames(RsState& rs, const char* names) {
  const std::size_t length = std::strlen(names);
  if (!rs.colNames.Reserve(length + 1 > 2049 ? length + 1 : 2049)) return false;
  char* out = rs.colNames.Data();
  for (const char* p = names; *p != '\0'; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') *out++ = *p;
  }
  *out = '\0';
  return true;
}

bool AppendTableEntry(RsState& rs) {
  char entry[48];
  // Wide arithmetic: after reading an answer the row numbers may be anything the text said.
  const long long rows = static_cast<long long>(rs.nCurRow) - rs.nFirstRow + 1;
  const int n = std::snprintf(entry, sizeof entry, "%d:%lld;", rs.nColNum, rows);
  if (!rs.tableList.ReserveGeometric(rs.tableListLength + static_cast<std::size_t>(n) + 1)) return false;
  // Copies the terminator too, so the list stays a C string, but the length advances past the
  // entry only, so the next entry overwrites that terminator.
  std::memcpy(rs.tableList.Data() + rs.tableListLength, entry, static_cast<std::size_t>(n) + 1);
  rs.tableListLength += static_cast<std::size_t>(n);
  return true;
}

}  // namespace

// With no table started there is nothing to close. Otherwise it writes _EORS_<n> with the current
// row, then appends the table list entry; either failure is reported as kCompleteNoMemory.
int CloseTable(velt::PacketSession& session) noexcept {
  RsState& rs = session.rs;
  if (rs.nRsCount == 0) return 0;
  char name[32];
  std::snprintf(name, sizeof name, "_EORS_%d", rs.nRsCount);
  if (StoreIntPair(session, name, rs.nCurRow) != 0) return kCompleteNoMemory;
  return AppendTableEntry(rs) ? 0 : kCompleteNoMemory;
}

int StartTable(velt::PacketSession& session, const char* cursorName, int columns, const char* names, bool create) noexcept {
  RsState& rs = session.rs;
  if (create) ResetTableState(session);
  // The previous table is closed before the arguments are checked, so even a refused call has
  // already written that table's end pair.
  if (CloseTable(session) != 0) return kTableNoMemory;
  if (columns < 1 || names == nullptr || cursorName == nullptr) return kTableBadArgument;
  const std::size_t cursorLength = std::strlen(cursorName);
  if (columns > kMaxColumns || cursorLength > static_cast<std::size_t>(kMaxWrittenCursorName)) return kTableBadArgument;
  // Row numbers run on across the tables of one request: after rows 1 to 3, the next table starts
  // at 4.
  rs.nFirstRow = rs.nCurRow + 1;
  rs.nRsCount += 1;
  rs.nColNum = columns;
  std::memcpy(rs.szCursorName, cursorName, cursorLength + 1);
  // A request written here is marked complete, so the reading calls never ask for another part.
  session.answerFlags |= kAnswerComplete;
  if (StoreDescriptor(session, cursorName, names) != 0) return kTableNoMemory;
  // Building the columns and keeping the names come after the descriptor is stored, so a failure
  // here leaves the descriptor already in the packet.
  if (!BuildColumns(rs, columns, names)) return kTableNoMemory;
  return KeepNames(rs, names) ? 0 : kTableNoMemory;
}

namespace {

// "&_<row>=" without the formatting machinery (this runs once per saved row); at most 14 bytes.
std::size_t RowPrefix(int row, char* out) noexcept {
  char digits[12];
  std::size_t n = 0;
  // Negating in unsigned arithmetic covers INT_MIN too, whose magnitude does not fit in an int.
  unsigned magnitude = row < 0 ? 0U - static_cast<unsigned>(row) : static_cast<unsigned>(row);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t at = 0;
  out[at++] = '&';
  out[at++] = '_';
  if (row < 0) out[at++] = '-';
  while (n > 0) out[at++] = digits[--n];
  out[at++] = '=';
  return at;
}

}  // namespace

int RsAddRow(velt::PacketSession& session) noexcept {
  RsState& rs = session.rs;
  // Stops at INT_MAX - 1, so the nCurRow + 1 in StartTable cannot overflow.
  if (rs.nCurRow < INT_MAX - 1) rs.nCurRow += 1;
  rs.nLastRow = rs.nCurRow;
  rs.szRowText[0] = '\0';
  return 0;
}

int RsSetCol(velt::PacketSession& session, int column, const char* value) noexcept {
  RsState& rs = session.rs;
  if (value == nullptr) return kCellNullValue;
  // The column must lie within both the declared columns and the slots actually built.
  if (column < 1 || column > rs.nColNum || column > rs.nColSlots) return kCellColumnOutOfRange;
  tagRsColumn& cell = rs.pColumns[column - 1];
  const std::size_t length = std::strlen(value);
  if (!ReserveCell(cell, length)) return kCellNoMemory;
  // The copy includes the terminator; nValueLen keeps the length without it.
  std::memcpy(cell.pszValue, value, length + 1);
  cell.nValueLen = static_cast<int>(length);
  return 0;
}

int RsSetColByName(velt::PacketSession& session, const char* column, const char* value) noexcept {
  const tagRsColumn* slot = FindColumn(session.rs, column);
  if (slot == nullptr) return kCellNoSuchColumn;
  return RsSetCol(session, slot->nIndex + 1, value);
}

int RsSetVal(velt::PacketSession& session, int column, const unsigned char* data, long length) noexcept {
  if (data == nullptr) return kCellNullData;
  // A nonpositive length treats data as a terminated string and stores it as plain text.
  if (length <= 0) return RsSetCol(session, column, reinterpret_cast<const char*>(data));
  char reference[40];
  // The cell holds a reference such as "_BLOB_3_2" for row 3, column 2, and the bytes are stored
  // as a binary pair under that name.
  std::snprintf(reference, sizeof reference, "_BLOB_%d_%d", session.rs.nCurRow, column);
  if (RsSetCol(session, column, reference) != 0) return kCellBlobRefFailed;
  return StoreBinary(session, reference, data, length);
}

int RsSetValByName(velt::PacketSession& session, const char* column, const unsigned char* data, long length) noexcept {
  const tagRsColumn* slot = FindColumn(session.rs, column);
  if (slot == nullptr) return kCellNoSuchColumn;
  return RsSetVal(session, slot->nIndex + 1, data, length);
}

int RsSaveRow(velt::PacketSession& session) noexcept {
  RsState& rs = session.rs;
  const std::size_t start = PacketText(session).size();
  // 16 bytes cover the longest prefix of 14 bytes plus the terminator.
  if (!PacketRoom(session, start, 16)) return kRowBufferFull;
  std::size_t at = start + RowPrefix(rs.nCurRow, session.packet.Data() + start);
  // Cells go straight into the packet, cell- and pair-escaped in one pass. The row bound counts
  // the cell-escaped row, separators included, as the reader's row text holds it.
  std::size_t rowLength = 0;
  int cells = 0;
  // Only slots that exist and belong to the declared columns are written.
  const int slots = rs.nColNum < rs.nColSlots ? rs.nColNum : rs.nColSlots;
  for (int i = 0; i < slots; ++i) {
    const tagRsColumn& cell = rs.pColumns[i];
    const auto length = static_cast<std::size_t>(cell.nValueLen);
    const std::size_t separator = cells > 0 ? 1 : 0;
    // A cell that would bring the row to kMaxRowBytes ends the row there: later cells are dropped
    // and the shorter row is still saved.
    if (rowLength + separator + length >= static_cast<std::size_t>(kMaxRowBytes)) break;
    // Each source byte may need up to 5 bytes once both escapes are applied, plus 1 for the
    // separator.
    if (!PacketRoom(session, at, 1 + 5 * length)) {
      session.packet.Data()[start] = '\0';   // the text as it was: no part of the row
      return kRowBufferFull;
    }
    char* data = session.packet.Data();
    if (separator != 0) data[at++] = ',';
    std::size_t cellLength = 0;
    at += wire::EscapeCellInPair(std::string_view(cell.pszValue, length), data + at, cellLength);
    rowLength += separator + cellLength;
    ++cells;
  }
  // Terminates the text and records its new length only once the whole row is in place.
  session.packet.Data()[at] = '\0';
  SetPacketTextLength(session, at);
  return 0;
}

}  // namespace velt
