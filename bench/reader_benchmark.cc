// The in-process cost of reading, checking and building one declaration file
// per file size, without process start or registry writes.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <string>

#include "declaration/declaration_builder.h"

namespace {

// One file of |items| keys, written once per size.
std::string fixture(int items) {
  static gchar *dir = g_dir_make_tmp("edh-bench-XXXXXX", nullptr);
  std::string path = std::string(dir).append("/items").append(std::to_string(items)).append(".xml");
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    std::string text = "<Declaration>\n";
    for (int i = 0; i < items; ++i) {
      const std::string k = std::to_string(i);
      text.append("<Item><Key NameSpace=\"tns1:Device\" NiceName=\"Key ")
          .append(k)
          .append("\">key_")
          .append(k)
          .append("</Key><Integer NiceName=\"Value\">")
          .append(k)
          .append("</Integer><Tag>data</Tag></Item>\n");
    }
    text += "</Declaration>\n";
    g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
  }
  return path;
}

void BM_ReadDeclarationFile(benchmark::State &state) {
  const std::string path = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's protocol
    EventDeclaration *declaration = read_declaration_file(path.c_str());
    benchmark::DoNotOptimize(declaration);
    event_declaration_free(declaration);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ReadDeclarationFile)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
