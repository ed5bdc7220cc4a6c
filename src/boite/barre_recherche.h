// The find bar the box shows above its text.
#pragma once

#include <QWidget>

class BoiteTexte;
class QLabel;
class QLineEdit;

namespace boite {

class BarreRecherche : public QWidget {
    Q_OBJECT
public:
    explicit BarreRecherche(BoiteTexte* boite);

    QString motif() const;
    QLineEdit* champ() const { return champ_; }
    // Along the top of the box, in the room left above the view.
    void place();
    void montre_resultat(bool trouve);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    BoiteTexte* boite_;
    QLineEdit* champ_;
    QLabel* introuvable_;
};

} // namespace boite
