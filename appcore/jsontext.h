// Reading JSON text that comes from outside (a provisioning service's reply, a downloaded room
// list).
//
// Qt 5's parser keeps the last of two members of one object that share a name, and loses the
// memory of the value it drops when that value is an object or an array: a server could make the
// program grow with every reply. ParseJsonText gives the same document without that loss: it
// finds the repeated names itself and hands Qt the text without the members that the last one
// overrides.
// Threads: any.
#pragma once

#include <QByteArray>
#include <QJsonDocument>

// The document QJsonDocument::fromJson(text) gives (null when the text is not JSON), the last of
// repeated names winning as there; null also for a name that holds a raw NUL byte.
QJsonDocument ParseJsonText(const QByteArray& text);

// text without the members that a later member of the same object, of the same name, overrides;
// text itself when no name repeats. Where the text stops being JSON, the rest is kept as it is.
// Empty (no document) when a member's name holds a raw NUL byte: JSON allows none, and Qt would
// take such names as equal when they agree up to that byte, which no text can mend.
QByteArray WithoutOverriddenMembers(const QByteArray& text);
