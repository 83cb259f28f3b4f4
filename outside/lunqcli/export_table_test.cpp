// liblunqcli.so exports exactly the names of export_table.txt: no more (the standard library's
// template code stays inside), no fewer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Reads the table file whose path the build supplies as LUNQCLI_EXPORT_TABLE, one name per line,
// skipping blank lines and lines starting with '#'. A file that cannot be opened gives an empty
// set, which the size check in the test then rejects.
std::set<std::string> TableNames() {
  std::set<std::string> names;
  std::ifstream in(LUNQCLI_EXPORT_TABLE);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') names.insert(line);
  return names;
}

// Lists the symbols the library defines in its dynamic table, as reported by nm -D --defined-only.
// Each output line is split into address, type letter and name, and a line that does not give all
// three is dropped. If the pipe cannot be opened, the set stays empty.
std::set<std::string> ExportedNames() {
  std::set<std::string> names;
  const std::string command = std::string("nm -D --defined-only ") + LUNQCLI_LIBRARY_PATH;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name);
  }
  return names;
}

// The comparison runs both ways, so an extra export and a missing one each fail with their own
// message. The lower bound of 100 names stops an empty or truncated table from passing. The six
// publish/subscribe names are checked separately so that the table itself cannot lose them.
TEST(LunqcliExports, LibraryExportsExactlyTheTable) {
  const std::set<std::string> table = TableNames();
  ASSERT_GT(table.size(), 100u) << LUNQCLI_EXPORT_TABLE;
  const std::set<std::string> exported = ExportedNames();
  ASSERT_FALSE(exported.empty()) << "nm could not read " << LUNQCLI_LIBRARY_PATH;
  for (const std::string& name : exported) EXPECT_EQ(table.count(name), 1u) << "unexpected export: " << name;
  for (const std::string& name : table) EXPECT_EQ(exported.count(name), 1u) << "missing export: " << name;
  for (const char* name : {"LUNQCLI_Subscribe", "LUNQCLI_RegisterPublisher", "LUNQCLI_Unsubscribe",
                           "LUNQCLI_DeregisterPublisher", "LUNQCLI_Publish", "LUNQCLI_ReceivePublication"})
    EXPECT_EQ(table.count(name), 1u) << name;
}

}  // namespace
