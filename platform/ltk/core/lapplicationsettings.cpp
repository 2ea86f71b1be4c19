/*
 * Defines the settings object's constructor, which only hands the parent to QObject.
 */
#include "lapplicationsettings.h"

LApplicationSettings::LApplicationSettings(QObject* parent) : QObject(parent) {}
