/*
 * Registers the two list records with Qt's meta-type system under their own names.
 */
#include "listviewitemdata.h"

void registerListViewItemDataTypes()
{
    qRegisterMetaType<DeviceInfoData>("DeviceInfoData");
    qRegisterMetaType<PicListItemData>("PicListItemData");
}
