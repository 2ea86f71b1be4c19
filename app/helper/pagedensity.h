#pragma once

// The density, in dots per inch, at which a page image whose file states none is placed in a PDF or OFD
// document. One value for every road into a document (scan, capture, both merges), so the pages of one
// document never differ in size only by the way they came in.
namespace PageDensity {
constexpr int kDefaultDpi = 200;
} // namespace PageDensity
