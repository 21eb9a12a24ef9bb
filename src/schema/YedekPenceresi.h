#pragma once

class QWidget;
class TDM1;

// "Veritabanını Yedekle…": asks where (a name holding the date and time proposed), copies the
// embedded database with a progress bar that can stop it, and says where the copy went. On
// SQL Server it says that the server's own backups serve, and does nothing.
void VeritabaniYedekle(QWidget* parent, TDM1& dm);
