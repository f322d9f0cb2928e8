/* Rows every new correspondence database starts with:
   program parameters, document states, role menus and help texts.
   Run after 01..05 (tables, generators, views, procedures, roles). */

/* ---------------------------------------------------------------
   Program parameters.
   EDITED = 1: the value may be changed in the parameters window;
   SHOWING = 1: the row is listed there at all.
   Template paths are relative to the per-user local data folder
   and carry their own leading separator.
   --------------------------------------------------------------- */
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (1, 'Ver_DB', 'Версия базы данных', '3.4.5', 0, 0);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (2, 'Ver_Prog', 'Версия программы в печатных формах', '3.4.5', 0, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (3, 'Name_Prog_Title', 'Заголовок главного окна программы', 'Корвест (Lite version)', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (4, 'Name_Prog_Sys_Tray', 'Название программы на панели задач', 'Корвест', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (5, 'Name_Prog_OutDoc', 'Название программы в выходных документах', 'Корвест (Lite version)', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (6, 'Out_Doc_Title', 'Заголовок печатных форм', 'Система регистрации корреспонденции "Корвест"', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (7, 'Name_Org', 'Наименование организации', 'ООО "Организация"', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (8, 'INN', 'ИНН организации', '7700000009', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (9, 'oznakom_time', 'Срок ознакомления с документом, дней', '3', 1, 1);
/* read as a Boolean by the list windows: 1 - export to OO Calc, 0 - to EXCEL */
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (10, 'Export_proc', 'Экспорт в OO Calc: 1-да, 0-в EXCEL', '0', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (11, 'Print_Reg_Card', 'Шаблон регистрационной карточки', '/reports/reg_card.html', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (12, 'Print_Resolucy', 'Шаблон печати резолюции', '/reports/resolucy.html', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (13, 'Print_Move', 'Шаблон сведений о движении документа', '/reports/move.html', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (14, 'Print_Kontrol', 'Шаблон реестра контроля исполнения', '/reports/kontrol.html', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (15, 'Print_Vxod', 'Шаблон реестра входящих документов', '/reports/reestr_vxod.html', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (16, 'Print_Isxod', 'Шаблон реестра исходящих документов', '/reports/reestr_isxod.html', 1, 1);

SET GENERATOR GEN_PARAMS_ID TO 16;
/* 1: a control date on a day off is due on the next working day (the
   days off are Saturdays, Sundays and the rows of NON_WORKING_DAYS);
   0: every control date is due on the day itself. */
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Kontrol_Work_Days', 'Сроки контроля по рабочим дням: 1-да, 0-нет', '1', 1, 1);

/* The largest electronic copy in megabytes (0 to 1024); empty or 0: no
   limit. A file of that size is stored with a progress that can be
   cancelled and without holding several copies of it in memory. */
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Max_Size_File_Doc',
          'Наибольший размер электронной копии документа, МБ (пусто или 0 - без ограничения)', '50', 1, 1);

/* The mailbox letters are registered from (IMAP). The password is never
   here: it is the installation's secret (KV_MAIL_PASSWORD or the line
   mail_password= of the credentials file). */
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Host', 'Почта: сервер IMAP', '', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Port', 'Почта: порт (пусто - 993 для SSL/TLS, иначе 143)', '', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Mail_TLS',
          'Почта: защита: 1 - SSL/TLS, 2 - STARTTLS, 0 - нет (только сервер на этом компьютере)', '1', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Login', 'Почта: имя пользователя', '', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Folder', 'Почта: папка писем для регистрации', 'INBOX', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Done_Keyword', 'Почта: метка зарегистрированного письма', 'Registered', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Done_Folder',
          'Почта: папка для зарегистрированных писем (пусто - оставить на месте с меткой)', '', 1, 1);
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Mail_CA_File',
          'Почта: файл сертификатов центра сертификации (пусто - системные)', '', 1, 1);

/* ---------------------------------------------------------------
   Movement states of incoming documents (system book, no generator).
   Keys 1, 4, 7, 8, 9, 11, 12, 13 are written and read by number;
   the others are found by the beginning of their name, taking the
   first match in key order.  "Исполнен" (4) must stay ahead of
   "Исполнен (Промежуточный контроль)" (5): the removal from main
   control takes the first state whose name begins with "Исполнен",
   and the newest state 4 names the employee who removed it.
   No other name may begin with "Исполнен", "На исполнении" or
   "На контроль за исполнением".
   --------------------------------------------------------------- */
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (1, 'Передан ответственному на резолюцию');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (2, 'На исполнении');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (3, 'На контроль за исполнением');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (4, 'Исполнен');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (5, 'Исполнен (Промежуточный контроль)');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (6, 'Возвращен на доработку');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (7, 'Отмена снятия с контроля');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (8, 'Зарегистрирован');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (9, 'Наложена резолюция');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (10, 'Списан в дело');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (11, 'Установлен (изменен) срок исполнения');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (12, 'Установлен промежуточный срок контроля');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (13, 'Отмена снятия с промежуточного контроля');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (14, 'Направлен по принадлежности');
INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (15, 'Ознакомлен');

/* ---------------------------------------------------------------
   Role menus.  One tree per role key; the item text is the command
   the menu window runs.  Group nodes carry picture 8 (folder), the
   root picture 0; the window appends the user's name to the root.
   Ids: Admin 1.., Resol 101.., Secretar 201.., User 301..
   --------------------------------------------------------------- */

/* Admin */
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (1, NULL, 0, 'Рабочее место: Администратор', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (2, 1, 8, 'Регистрация документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (3, 2, 1, 'Регистрация нового документа', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (4, 2, 2, 'Картотека документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (5, 1, 8, 'Списки документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (6, 5, 3, 'Входящие документы - контроль(Ответственные исполнители)', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (7, 5, 3, 'Входящие документы (Сведения о движении документов)', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (8, 5, 3, 'Входящие документы - контроль(Дополнительные сроки)', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (9, 5, 3, 'Входящие документы - контроль(Все сроки)', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (10, 5, 3, 'Исходящие документы', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (11, 5, 4, 'Электронные копии документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (12, 1, 8, 'Контроль исполнения', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (13, 12, 5, 'Контроль за исполнением входящих документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (14, 12, 5, 'Нарушение срока ознакомления с документами', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (15, 1, 8, 'Журналы', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (16, 15, 7, 'Журнал входящих документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (17, 15, 7, 'Журнал исходящих документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (18, 1, 8, 'Реестры', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (19, 18, 6, 'Реестры входящих документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (20, 18, 6, 'Реестры исходящих документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (21, 1, 8, 'Справочники', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (22, 21, 9, 'Вид корреспонденции', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (23, 21, 9, 'Вид документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (24, 21, 9, 'Должности', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (25, 21, 9, 'Структурные подразделения и службы', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (26, 21, 9, 'Ответственные и исполнители документов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (27, 21, 9, 'Адресаты', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (28, 21, 9, 'Марки для почтовых конвертов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (29, 21, 9, 'Номера подразделений', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (30, 21, 9, 'Номера дел', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (31, 21, 10, 'Ответственные и исполнители по подразделениям', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (32, 21, 10, 'Номера дел по подразделениям', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (33, 1, 8, 'Регистрационные номера', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (34, 33, 11, 'Рег.номер входящего документа', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (35, 33, 11, 'Рег.номер исходящего документа', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (36, 1, 8, 'Администрирование', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (37, 36, 12, 'Пользователи и роли', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (38, 36, 13, 'Параметры программы', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (39, 36, 14, 'Архивирование БД', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (40, 36, 15, 'Восстановление БД из архива', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (41, 36, 16, 'Выполнение SQL скриптов', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (42, 36, 17, 'Редактор шаблонов документов для печати', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (90, 36, 13, 'Производственный календарь', 'Admin');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (91, 36, 13, 'Журнал изменений', 'Admin');

/* Resol */
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (101, NULL, 0, 'Рабочее место: Руководитель', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (102, 101, 8, 'Картотека и списки', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (103, 102, 2, 'Картотека документов', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (104, 102, 3, 'Входящие документы - контроль(Ответственные исполнители)', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (105, 102, 3, 'Входящие документы (Сведения о движении документов)', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (106, 102, 3, 'Входящие документы - контроль(Дополнительные сроки)', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (107, 102, 3, 'Входящие документы - контроль(Все сроки)', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (108, 102, 3, 'Исходящие документы', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (109, 102, 4, 'Электронные копии документов', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (110, 101, 8, 'Контроль исполнения', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (111, 110, 5, 'Контроль за исполнением входящих документов', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (112, 110, 5, 'Нарушение срока ознакомления с документами', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (113, 101, 8, 'Журналы', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (114, 113, 7, 'Журнал входящих документов', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (115, 113, 7, 'Журнал исходящих документов', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (116, 101, 8, 'Реестры', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (117, 116, 6, 'Реестры входящих документов', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (118, 116, 6, 'Реестры исходящих документов', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (119, 101, 8, 'Справочники', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (120, 119, 9, 'Ответственные и исполнители документов', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (121, 119, 9, 'Адресаты', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (122, 119, 10, 'Ответственные и исполнители по подразделениям', 'Resol');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (123, 119, 10, 'Номера дел по подразделениям', 'Resol');

/* Secretar */
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (201, NULL, 0, 'Рабочее место: Делопроизводитель', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (202, 201, 8, 'Регистрация документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (203, 202, 1, 'Регистрация нового документа', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (204, 202, 2, 'Картотека документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (205, 201, 8, 'Списки документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (206, 205, 3, 'Входящие документы - контроль(Ответственные исполнители)', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (207, 205, 3, 'Входящие документы (Сведения о движении документов)', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (208, 205, 3, 'Входящие документы - контроль(Дополнительные сроки)', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (209, 205, 3, 'Входящие документы - контроль(Все сроки)', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (210, 205, 3, 'Исходящие документы', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (211, 205, 4, 'Электронные копии документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (212, 201, 8, 'Контроль исполнения', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (213, 212, 5, 'Контроль за исполнением входящих документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (214, 212, 5, 'Нарушение срока ознакомления с документами', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (215, 201, 8, 'Журналы', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (216, 215, 7, 'Журнал входящих документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (217, 215, 7, 'Журнал исходящих документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (218, 201, 8, 'Реестры', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (219, 218, 6, 'Реестры входящих документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (220, 218, 6, 'Реестры исходящих документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (221, 201, 8, 'Справочники', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (222, 221, 9, 'Вид корреспонденции', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (223, 221, 9, 'Вид документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (224, 221, 9, 'Должности', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (225, 221, 9, 'Структурные подразделения и службы', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (226, 221, 9, 'Ответственные и исполнители документов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (227, 221, 9, 'Адресаты', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (228, 221, 9, 'Марки для почтовых конвертов', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (229, 221, 9, 'Номера подразделений', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (230, 221, 9, 'Номера дел', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (231, 221, 10, 'Ответственные и исполнители по подразделениям', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (232, 221, 10, 'Номера дел по подразделениям', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (233, 201, 8, 'Регистрационные номера', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (234, 233, 11, 'Рег.номер входящего документа', 'Secretar');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (235, 233, 11, 'Рег.номер исходящего документа', 'Secretar');

/* User */
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (301, NULL, 0, 'Рабочее место: Исполнитель', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (302, 301, 8, 'Картотека и списки', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (303, 302, 2, 'Картотека документов', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (304, 302, 3, 'Входящие документы - контроль(Ответственные исполнители)', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (305, 302, 3, 'Исходящие документы', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (306, 302, 4, 'Электронные копии документов', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (307, 301, 8, 'Журналы', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (308, 307, 7, 'Журнал входящих документов', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (309, 307, 7, 'Журнал исходящих документов', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (310, 301, 8, 'Контроль исполнения', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (311, 310, 5, 'Контроль за исполнением входящих документов', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (312, 301, 8, 'Справочники', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (313, 312, 9, 'Адресаты', 'User');
INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (314, 312, 9, 'Ответственные и исполнители документов', 'User');


SET GENERATOR GEN_MENU_ID TO 314;

/* ---------------------------------------------------------------
   Help texts, by the key the windows ask for:
   1 control window, 2 query navigator, 3 list windows,
   4 register printing window, 5 the contents ("Помощь" -> "Содержание").
   --------------------------------------------------------------- */
INSERT INTO "HELP" (ID, "TEXT") VALUES (1,
'Контроль документов за исполнением

Окно показывает входящие документы, находящиеся на контроле: по одной строке на каждый срок исполнения. Основной срок (дата контроля на карточке документа) отмечен в колонке "К" буквой "О" на жёлтом фоне, промежуточный (дополнительный) срок - буквой "Д" на зелёном фоне.

Колонка "С" показывает состояние срока относительно текущей даты контроля: "П" (красный) - срок просрочен, "С" (жёлтый) - срок истекает сегодня, "Н" (зелёный) - срок ещё не наступил.

Порядок работы. Нажмите кнопку "Настройка параметров для отбора" и выберите вид контроля:
- "Текущий" - документы на контроле на сегодняшний день;
- "Предварительный" - документы со сроками до указанной даты или в указанном периоде; текущую дату контроля можно изменить, чтобы заранее увидеть, что будет просрочено;
- "Итоговый" - подготавливает период с начала года по сегодняшний день.
При необходимости выберите исполнителя в поле "Контроль по исполнителю". Если отмечен флажок "Ответственный исполнитель", отбираются документы, где сотрудник - автор резолюции или первый (ответственный) исполнитель; без флажка - документы, где он входит в число исполнителей. Переключатель "Неисполн. дополнит. сроки" определяет, какие промежуточные сроки показывать: первый не наступивший (и все просроченные), все сроки или только основной контроль. Нажмите "Применить".

Команды меню "Функции" и контекстного меню строки:
- "Снять с контроля" - открывает окно отметки об исполнении: укажите дату исполнения, исполнителя, ход исполнения и, при наличии, исходящий документ-ответ (его ID и номер в номенклатуре). Снятие записывается в сведения о движении документа.
- "Открыть документ" - открывает регистрационную карточку документа.

Кнопка "Печать" формирует реестр контроля по отобранным строкам. "Суммирование" включает итоги под колонками. Щелчок правой кнопкой по заголовку колонки открывает меню сортировки, поиска и копирования значений в буфер обмена. Под текущей строкой можно раскрыть панель с дополнительными сведениями о документе и списком его исполнителей.');

INSERT INTO "HELP" (ID, "TEXT") VALUES (2,
'Система поиска и отбора документов (навигатор)

Навигатор строит запрос к базе данных по таблице условий. Каждая строка таблицы соответствует одному полю списка.

Колонки таблицы условий:
- "Тип поля" - номер строки и тип данных поля;
- функция - "кол-во" или "сумма" для группировки значений;
- "Наименование поля" - заголовок колонки в результате; его можно изменить;
- признак показа - поле включается в результат запроса;
- признак сортировки - по возрастанию или по убыванию (повторный щелчок меняет направление, третий снимает);
- признак группировки - результат группируется по полю;
- "условие" - вид условия отбора;
- "значения полей" - значение для условия.

Все признаки и меню ставятся правой кнопкой мыши. Щелчок правой кнопкой по заголовку колонки ставит или снимает признак сразу для всех строк. В колонках функции и условия правая кнопка открывает список допустимых вариантов для типа поля. Для полей, связанных со справочником (сотрудники, адресаты, виды документов и корреспонденции и т.п.), щелчок правой кнопкой в колонке значений открывает справочник, и выбранные записи подставляются автоматически.

Условия: "пусто", "не пусто", "совпадает", "содержит", "не содержит", "начинается", "заканчивается", "равно", "не равно", "больше", "меньше", "не больше", "не меньше", "из перечня", "вне перечня", "в диапазоне", "вне диапазона". Для условий "из перечня" и "вне перечня" значения вводятся через символ "/" (например 12/15/31); для "в диапазоне" и "вне диапазона" - нижняя и верхняя границы через "/" (например 01.01.2024/31.03.2024). Текстовые условия не зависят от регистра букв. Условия разных строк объединяются по "И".

Дополнительные строки. Если в наименовании поля ввести его номер в фигурных скобках, например {5}, строка будет продублирована - так можно задать два условия на одно поле. Текст, начинающийся со слова case, создаёт строку-формулу, в которой {N} заменяется полем строки N.

Кнопки панели: "Выполнить запрос" (F9) - выполнить отбор и показать список; "Скрыть систему поиска и отбора" - вернуться к списку без нового запроса; "Настройка запроса по умолчанию" - восстановить исходную настройку; "Сохранение настройки запроса" - сохранить текущую настройку под именем, а также экспортировать её в файл или импортировать из файла. Сохранённые настройки выбираются из выпадающего списка. Число отбираемых записей ограничено параметром "Количество отображаемых записей в картотеке" (меню "Вид").');

INSERT INTO "HELP" (ID, "TEXT") VALUES (3,
'Работа со списком документов и справочником

Список показывает записи, отобранные системой поиска и отбора (навигатором). Чтобы изменить условия отбора, нажмите кнопку "Возврат к системе поиска и отбора"; её выпадающий список позволяет сразу выполнить одну из сохранённых настроек. Кнопка "Обновить" повторяет последний запрос.

Выделение записей: отметьте строки флажками слева или воспользуйтесь кнопкой "Выделение записей" (выделить все, отменить выделение, инвертировать). Число выделенных записей показывается в строке состояния. Если окно открыто для выбора, кнопка "Выбрать" (или Ctrl+стрелка влево) возвращает текущую или выделенные записи.

Сортировка, поиск и фильтр. Щелчок по заголовку колонки сортирует загруженные строки; правая кнопка мыши на заголовке открывает меню "По возрастанию", "По убыванию", "Поиск" (F7) и "Копировать в буфер..." (значения колонки текущей или выделенных строк через "/"). Флажок "Фильтр" включает строку фильтра под заголовками. Сортировка, поиск и фильтр работают только с уже загруженными строками, не обращаясь к серверу.

Кнопка "Суммирование" показывает итоги: для сумм денег, количеств (листов, экземпляров) и размеров файлов - сумму, для остальных колонок - количество значений.

Экспорт и печать. Кнопки "Экспорт в EXCEL" и "Экспорт в OO Calc" передают список в электронную таблицу (какая из них доступна, задаётся параметром программы "Export_proc"). Кнопка "Печать" открывает предварительный просмотр списка.

Меню "Функции" и контекстное меню строки содержат команды конкретного списка: открыть документ, создать новый, сведения о движении, исполнители, промежуточный контроль, электронные копии и т.п. В картотеке документов Enter или F4 открывают регистрационную карточку, Ins - регистрирует новый документ.');

INSERT INTO "HELP" (ID, "TEXT") VALUES (4,
'Печать реестров входящих и исходящих документов

Реестр - список документов, зарегистрированных за день или за период, который передаётся вместе с документами.

Порядок работы:
1. Нажмите "Параметры отбора для печати".
2. Выберите вид корреспонденции: "Входящие" или "Исходящие".
3. Укажите дату ("на дату") или период ("В диапазоне дат").
4. Для входящих документов можно выбрать исполнителя в поле "печать на выборочного исполнителя": в реестр попадут документы, где он ответственный или один из исполнителей. Флажок "Вся почта" снимает выбор исполнителя.
5. Нажмите "Применить" и проверьте список, затем нажмите "Печать".

После печати реестра входящих документов программа спрашивает, напечатан ли реестр; если ответить "Да", документы получают признак печати и в следующий реестр уже не попадают; для реестра на исполнителя запоминается номер, с которого начнётся его следующий реестр. Чтобы напечатать реестр повторно, отметьте флажок "Повторная печать": будут отобраны и уже напечатанные документы, а признаки печати не изменятся. Предварительный просмотр без отправки на принтер признаков не ставит.

Шаблоны реестров задаются параметрами программы "Print_Vxod" и "Print_Isxod" (путь относительно локальной папки данных). Если шаблон не найден, исправьте путь в режиме "Параметры программы".');

INSERT INTO "HELP" (ID, "TEXT") VALUES (5,
'Содержание

Программа ведёт регистрацию входящей и исходящей корреспонденции организации.

С чего начать. Окно "Главное меню" (меню "Файл" -> "Главное меню", кнопка "Глав. меню") содержит все режимы программы; двойной щелчок или Enter по пункту открывает режим. Открытые окна перечислены в меню "Окно" и в списке на навигационной панели; кнопки "Пред. окно", "След. окно" и "Закрыть окно" переключают и закрывают их.

Регистрация документа. "Регистрация нового документа" (или Ins в картотеке документов) открывает регистрационную карточку. Заполните первую страницу (вид корреспонденции, входящий или исходящий, вид документа, дата), затем страницу входящего или исходящего документа и нажмите "Сохранить" (F2): сервер присвоит регистрационный номер. В карточке Ctrl+1, Ctrl+2, Ctrl+3 переключают страницы. Номер дела выбирается из номенклатуры дел кнопкой у поля или вводится вручную.

Поиск документов. "Картотека документов" и списки входящих и исходящих документов открываются с системой поиска и отбора (навигатором): задайте условия и нажмите "Выполнить запрос" (F9). Enter или F4 на строке списка открывает карточку документа. Подробнее - кнопка "Подсказка" в окне списка и в навигаторе.

Контроль исполнения. Кнопка "Контроль за исполнением документов" на рабочей панели открывает документы на контроле; срок, приходящийся на выходной день, наступает в ближайший рабочий день. Подробнее - кнопка "Справка" в окне контроля.

Реестры. Кнопка "Печать реестров документов" открывает печать реестров входящих и исходящих документов за день или период. Подробнее - кнопка "Подсказка" в окне реестров.

Справочники, пользователи и параметры программы находятся в главном меню (раздел администрирования доступен администратору).');

COMMIT;
