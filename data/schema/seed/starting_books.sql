/* The reference books a register needs from its first day, for a new organisation's
   database: kinds of documents and of correspondence, standard resolutions, positions
   and postage stamps. No people, departments, addressees or documents: those are the
   organisation's own.

   Each book is filled only while it is empty, so the script may run again and never
   touches a book someone has already filled. The demo database starts from the same
   set (the program runs this script before demo/demo_data.sql).

   server-setup.sh runs it on the database it creates (--no-books skips it). */

SET TERM ^ ;

/* document kinds */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM VID_DOC)) THEN
  BEGIN
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Письмо');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Запрос');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Уведомление');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Договор');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Акт');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Счет');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Претензия');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Приказ');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Распоряжение');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Протокол');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Справка');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Заявление');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Жалоба');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Предписание');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Информация');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Отчет');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Ходатайство');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Телеграмма');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Служебная записка');
    INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), 'Исковое заявление');
  END
END^

/* kinds of correspondence (how a document came or goes) */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM VID_POST)) THEN
  BEGIN
    INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), 'Почта (простое письмо)');
    INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), 'Электронная почта');
    INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), 'Заказное письмо');
    INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), 'Нарочно');
    INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), 'Курьерская служба');
    INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), 'Система электронного документооборота');
    INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), 'Факс');
    INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), 'Фельдъегерская связь');
    INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), 'Телеграф');
  END
END^

/* standard resolutions */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM SP_RESOL)) THEN
  BEGIN
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Прошу подготовить ответ');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Для исполнения');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Для сведения');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Прошу рассмотреть и доложить');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Подготовить предложения');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Согласовать с юридическим отделом');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Подготовить проект ответа в установленный срок');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Ознакомить сотрудников под роспись');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Принять к исполнению');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'В дело');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Прошу рассмотреть и подготовить ответ');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Для исполнения и контроля');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Прошу организовать исполнение');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Доложить о результатах');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Прошу проработать вопрос');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Обеспечить исполнение в срок');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Подготовить информацию к совещанию');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Прошу взять на контроль');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Для использования в работе');
    INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), 'Рассмотреть на оперативном совещании');
  END
END^

/* positions */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM SP_DOLGNOST)) THEN
  BEGIN
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Генеральный директор');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Заместитель генерального директора');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Главный инженер');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Главный бухгалтер');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Начальник отдела');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Заместитель начальника отдела');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Начальник канцелярии');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Делопроизводитель');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Секретарь руководителя');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Ведущий специалист');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Главный специалист');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Специалист');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Инженер');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Ведущий инженер');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Бухгалтер');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Юрисконсульт');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Экономист');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Инспектор по кадрам');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Программист');
    INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), 'Системный администратор');
  END
END^

/* postage stamps: a stamp of each face value, one at a time */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM SP_MARK)) THEN
  BEGIN
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 1 руб.', 1, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 2 руб.', 2, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 3 руб.', 3, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 5 руб.', 5, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 10 руб.', 10, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 15 руб.', 15, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 20 руб.', 20, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 25 руб.', 25, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 30 руб.', 30, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 50 руб.', 50, 1, 0);
    INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (GEN_ID(GEN_SP_MARK_ID, 1), 'Марка 100 руб.', 100, 1, 0);
  END
END^

SET TERM ; ^

COMMIT;
