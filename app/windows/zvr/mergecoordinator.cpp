#include "mergecoordinator.h"

#include <QWidget>

MergeCoordinator::MergeCoordinator(QWidget* window) : QObject(window), m_window(window) {}

MergeCoordinator::~MergeCoordinator() = default;

void MergeCoordinator::stopAll() {}
void MergeCoordinator::slotMergePDF(QStringList) {}
void MergeCoordinator::slotMergeOFD(QStringList) {}
