#pragma once

#include <QString>

// Whether the images of a PDF file can be drawn at little cost. poppler draws an image at the width and
// height its dictionary claims, whatever its data holds: it decodes, or makes up, every claimed row and
// scales each down to the size drawn, in one drawing step that no abort request reaches. A file of a
// kilobyte whose JPEG image claims 65535 x 65535 pixels keeps it busy for minutes. This reads the
// dictionary of every image of the file (image objects and their masks, and the images inline in page
// contents) and sets each claim against what the image's encoded data can hold.
namespace PdfImageClaims {

// Pixels no image of a page shown as a thumbnail or preview needs (an A3 page at 1200 dpi is just over).
constexpr qint64 kMaxPixels = qint64(1) << 28;

// False when an image of the file at path claims more than kMaxPixels pixels or more than its encoded
// data can hold, when an image's size cannot be read, when page contents cannot be searched for inline
// images, or when the file cannot be read.
bool bearable(const QString& path);

} // namespace PdfImageClaims
