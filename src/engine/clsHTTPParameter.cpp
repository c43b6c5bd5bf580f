/*
 * Draws each new parameter's ID at random between 1 and 32767.
 */
#include "clsHTTPParameter.h"

#include <QRandomGenerator>

clsHTTPParameter::clsHTTPParameter()
    : iParameterID(static_cast<qint16>(QRandomGenerator::global()->bounded(1, 32768)))
{}
