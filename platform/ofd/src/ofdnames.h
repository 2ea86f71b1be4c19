#pragma once

#include <QString>

namespace ofd {

// Fixed names of an OFD package as this library writes it.
namespace names {
inline const QString kNamespace = QStringLiteral("http://www.ofdspec.org/2016");
inline const QString kPrefix = QStringLiteral("ofd");
inline const QString kEntry = QStringLiteral("OFD.xml");
inline const QString kDocFolder = QStringLiteral("Doc_0");
inline const QString kDocument = QStringLiteral("Document.xml");
inline const QString kDocumentRes = QStringLiteral("DocumentRes.xml");
inline const QString kResFolder = QStringLiteral("Res");
inline const QString kCreator = QStringLiteral("Paginor");
} // namespace names

} // namespace ofd
