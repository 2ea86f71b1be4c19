#pragma once

#include <opencv2/core.hpp>

namespace imvara {

// The document enhancement steps, each on an 8-bit grey or colour image in
// place. Applied in this order they give white paper, black text and no specks.

// Stretches each channel so that the paper becomes white and the darkest ink
// black; a paper tint goes with it. level (-100..100) brightens or darkens on top.
void balanceBrightness(cv::Mat& image, int level);

// Removes dark specks (dust, scanner noise): a dark pixel belongs to a speck
// when the square of radius isolation + the root of maxArea round it holds
// at most maxArea dark pixels. Dots of letters and full stops are larger or
// lie next to their letters, and stay.
void removeSpecks(cv::Mat& image, int maxArea, int isolation);

// Smooths the grain of the paper only, so text edges stay sharp. level 0
// chooses the strength itself; 5 and more smooth harder.
void smoothPaperGrain(cv::Mat& image, int level);

// Divides out the lighting and whitens the paper; strong also turns light grey
// (pencil shading, a grey paper) into white.
void whitenBackground(cv::Mat& image, bool strong);

// Whitening, darker text and grey everywhere else; with keepRed red marks such
// as seals and stamps keep (and strengthen) their colour. level 0..3.
void enhanceDocument(cv::Mat& image, int level, bool keepRed);

} // namespace imvara
