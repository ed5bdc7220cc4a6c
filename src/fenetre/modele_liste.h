// A list box's contents as a read-only model over the table's list: the texts
// are turned into display strings only for the rows on screen, so a table of
// many dates costs nothing to show.
#pragma once

#include "liste.h"

#include <QAbstractListModel>

class ModeleListe : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void remplace(scan::Liste textes) {
        beginResetModel();
        textes_ = std::move(textes);
        endResetModel();
    }
    const scan::Liste& textes() const { return textes_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(textes_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const std::string_view t = textes_[static_cast<std::size_t>(index.row())];
        return QString::fromLocal8Bit(t.data(), static_cast<qsizetype>(t.size()));
    }

private:
    scan::Liste textes_;
};
