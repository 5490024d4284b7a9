// Deterministic sources for measuring the colouring: HTML pages, style sheets
// and formula files of the kind the editor opens, made from a fixed seed so
// that every run and every machine measures the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/LineBreaks.h"

// At least Size bytes of whole pages (whole rules, whole formula lines), cut
// at no token: each generator stops after the first unit that reaches Size.
std::string MakeHtmlCorpus(size_t Size, TLineBreak Break = TLineBreak::Lf, uint64_t Seed = 1);
std::string MakeCssCorpus(size_t Size, TLineBreak Break = TLineBreak::Lf, uint64_t Seed = 1);
std::string MakeFormulaCorpus(size_t Size, TLineBreak Break = TLineBreak::Lf, uint64_t Seed = 1);
