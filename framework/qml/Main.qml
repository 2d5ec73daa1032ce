import QtQuick

// The hybrid item replaces the root item of the scene;
// this Item only holds its place.
Item {
    id: root
}
