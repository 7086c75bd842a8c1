#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <algorithm>

// The drop-down list of a combo box opens at least as wide as its longest
// entry, however narrow the box itself is; the box keeps its size. The
// width follows the entries as they change.
inline void WidenPopupToEntries(QComboBox* box) {
    const auto update = [box] {
        QAbstractItemView* list = box->view();
        int widest = 0;
        for (int row = 0; row < box->count(); ++row)
            widest = std::max(widest, list->sizeHintForIndex(box->model()->index(row, 0)).width());
        list->setMinimumWidth(widest + 2 * list->frameWidth() +
                              list->verticalScrollBar()->sizeHint().width());
    };
    QAbstractItemModel* model = box->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box, update);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, update);
    QObject::connect(model, &QAbstractItemModel::dataChanged, box, update);
    QObject::connect(model, &QAbstractItemModel::modelReset, box, update);
    update();
}
