// Random declaration files near the edge of the schema, for the test that a
// file the schema accepts is one the tool accepts too. Most pieces are in the
// forms a developer writes; a few in forms the tool accepts but the schema
// rejects, or that the tool rejects. The seed fixes the whole sequence.
#pragma once

#include <random>
#include <string>
#include <vector>

class DeclarationGenerator {
 public:
  explicit DeclarationGenerator(unsigned seed) : random_(seed) {}

  // A whole file, built element by element.
  std::string declaration();

  // |original| with one to three lines deleted, doubled, swapped with the
  // next or given another body.
  std::string mutate_lines(const std::string &original);

 private:
  bool chance(double probability);
  size_t below(size_t bound);
  const char *pick(const std::vector<const char *> &from);
  // From |usual| mostly, from |odd| with probability |odd_chance|.
  const char *pick(const std::vector<const char *> &usual, const std::vector<const char *> &odd,
                   double odd_chance);

  std::string root_attributes();
  std::string item(size_t index);
  std::string key(size_t index);
  std::string value();
  std::vector<std::string> tags();
  std::string odd_child();

  std::mt19937 random_;
};
