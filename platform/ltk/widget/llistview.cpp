/*
 * A QListView with no frame that scrolls by pixels in both directions.
 */
#include "llistview.h"

LListView::LListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}
