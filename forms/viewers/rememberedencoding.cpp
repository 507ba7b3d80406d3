#include "forms/viewers/rememberedencoding.h"

#include <QSettings>
#include <QString>

namespace {

// Kept by its name, so that a later list in another order still reads it.
const QString Key = QStringLiteral("textEncoding");
// The user's settings of this program: ~/.config/crateview/crateview.conf.
const QString Owner = QStringLiteral("crateview");

} // namespace

crateview::TextEncoding RememberedEncoding::encoding() const
{
    const QSettings store(Owner, Owner);
    const QByteArray name = store.value(Key).toString().toUtf8();
    return crateview::encodingByName(std::string_view(name.constData(), static_cast<std::size_t>(name.size())))
        .value_or(crateview::TextEncoding::Levaja);
}

void RememberedEncoding::keep(crateview::TextEncoding encoding) const
{
    QSettings store(Owner, Owner);
    store.setValue(Key, QString::fromUtf8(crateview::encodingName(encoding).data()));
}
