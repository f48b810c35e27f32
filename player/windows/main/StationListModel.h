#pragma once

#include "windows/main/StationRows.h"

#include <QAbstractListModel>
#include <QString>
#include <functional>
#include <vector>

namespace wavelux {

// What a list box shows, row by row: the fixed rows (news, headers) and the
// station rows, which the list never owns: it refers to them in the arrays
// that do. Every rebuild is one reset, so the view lays out and paints once.
// Main thread only.
class StationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind {
        News,
        RecommendedHeader,
        AllStationsHeader,
        FavoritesHeader,
        Channel,
        Favorite,
        MyChannel
    };
    struct Entry {
        Kind kind;
        int index = -1; // into the array of its kind
    };
    enum Role {
        KindRole = Qt::UserRole + 100,
        TextRole,          // "Text"
        DescRole,          // "desc"
        IconRole,          // "icon"
        SelectedRole,      // "styleselected"
        ActiveRole,        // "active"
        IzbRole,           // "izb"
        HasFavoriteBoxRole // rows with the "izb" and "info" elements
    };

    struct Sources {
        std::function<const std::vector<FChannels>&()> channels;
        std::function<const std::vector<FChannels>&()> favorites;
        std::function<const std::vector<MyChannels>&()> myChannels;
        std::function<QString(Kind)> fixedText; // headers and news
    };

    explicit StationListModel(Sources sources, QObject* parent = nullptr);

    void SetEntries(std::vector<Entry> entries);
    const std::vector<Entry>& Entries() const { return entries_; }
    // The row that shows entry `index` of `kind` (each is shown once at most), or -1.
    int RowOf(Kind kind, int index) const;
    // Repaints every row (pictures, markers, texts changed).
    void RefreshAll();
    // Repaints the row that shows entry `index` of `kind`.
    void Refresh(Kind kind, int index);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // Row of each array entry, per kind of station row: a picture or a mark
    // that changes finds its row without a pass over the list.
    std::vector<int>* RowsOf(Kind kind);
    const std::vector<int>* RowsOf(Kind kind) const;

    Sources sources_;
    std::vector<Entry> entries_;
    std::vector<int> channelRows_, favoriteRows_, myChannelRows_;
};

} // namespace wavelux
