/*
  A clerk's first day, for an existing 3.4.5 database (after
  3.4.5_calendar.sql):
    - the state of a document's control (GET_PR_KONTROL, which the journals
      show) follows the work calendar as the control window and the count of
      control dates that have come do: a control date on a day off is due on
      the next working day. GET_PR_KONTROL_AT gives the state on any day;
    - the help contents ("Помощь" -> "Содержание", HELP row 5); the list help
      says which footers add up, the register help that a print is marked
      only when the user confirms it.
  The script may be run again.
*/

SET TERM ^ ;

/* Control state of a document on the day P_DATE: 0 no control date, 1 every
   control removed, 2 under control and no date passed, 3 a control date has
   passed. A control date that falls on a day off is due on the next working
   day (LAST_WORKING_DAY, parameter Kontrol_Work_Days), as the control window
   and GET_INFO_DOC_KONTROL judge it: a date has passed when it is not after
   the last working day before P_DATE. */
CREATE OR ALTER PROCEDURE GET_PR_KONTROL_AT (P_ID_REG INTEGER, P_DATE DATE)
RETURNS (PR_KONTROL SMALLINT)
AS
  DECLARE D_ISPOLN DATE;
  DECLARE D_SN DATE;
  DECLARE D_OPEN DATE;
  DECLARE D_KMIN DATE;
  DECLARE D_PASSED DATE;
  DECLARE N_ALL INTEGER;
BEGIN
  PR_KONTROL = 0;
  SELECT v.DAT_ISPOLN, v.DAT_SN_KONTR FROM VXOD v WHERE v.ID_REG = :P_ID_REG
    INTO :D_ISPOLN, :D_SN;
  IF (D_ISPOLN IS NOT NULL) THEN
  BEGIN
    PR_KONTROL = 1;
    IF (D_SN IS NULL) THEN D_OPEN = D_ISPOLN;
  END
  SELECT COUNT(*), MIN(IIF(k.DAT_SN_KONTROL IS NULL, k.DAT_KONTROL, NULL))
    FROM KONTROL k WHERE k.ID_REG = :P_ID_REG AND k.DAT_KONTROL IS NOT NULL
    INTO :N_ALL, :D_KMIN;
  IF (N_ALL > 0) THEN PR_KONTROL = 1;
  IF (D_KMIN IS NOT NULL AND (D_OPEN IS NULL OR D_KMIN < D_OPEN)) THEN D_OPEN = D_KMIN;
  IF (D_OPEN IS NOT NULL) THEN
  BEGIN
    PR_KONTROL = 2;
    IF (D_OPEN < P_DATE) THEN
    BEGIN
      EXECUTE PROCEDURE LAST_WORKING_DAY (P_DATE - 1) RETURNING_VALUES :D_PASSED;
      IF (D_OPEN <= D_PASSED) THEN PR_KONTROL = 3;
    END
  END
END^

/* Control state of a document today (GET_PR_KONTROL_AT). */
CREATE OR ALTER PROCEDURE GET_PR_KONTROL (P_ID_REG INTEGER)
RETURNS (PR_KONTROL SMALLINT)
AS
BEGIN
  EXECUTE PROCEDURE GET_PR_KONTROL_AT (:P_ID_REG, CURRENT_DATE) RETURNING_VALUES :PR_KONTROL;
END^

/* Every role runs the new procedure. */
EXECUTE BLOCK
AS
  DECLARE ROLE_NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(r.RDB$ROLE_NAME) FROM RDB$ROLES r
      WHERE r.RDB$ROLE_NAME IN ('ADMIN', 'RESOL', 'SECRETAR', 'USER')
      INTO :ROLE_NAME
  DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "GET_PR_KONTROL_AT" TO ROLE "' || ROLE_NAME || '"';
END^

/* Rights of procedures, triggers and functions on what they use. This block
   is also run by the upgrade scripts after they change PSQL code. */
EXECUTE BLOCK
AS
  DECLARE WHO VARCHAR(63);
  DECLARE WHO_TYPE SMALLINT;
  DECLARE WHAT VARCHAR(63);
  DECLARE WHAT_TYPE SMALLINT;
  DECLARE TO_CLAUSE VARCHAR(100);
BEGIN
  FOR SELECT DISTINCT TRIM(d.RDB$DEPENDENT_NAME), d.RDB$DEPENDENT_TYPE,
                      TRIM(d.RDB$DEPENDED_ON_NAME), d.RDB$DEPENDED_ON_TYPE
      FROM RDB$DEPENDENCIES d
      WHERE d.RDB$DEPENDENT_TYPE IN (2, 5, 15)
        AND d.RDB$DEPENDED_ON_TYPE IN (0, 1, 5, 7, 14, 15)
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'RDB$'
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'MON$'
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'SEC$'
        AND d.RDB$PACKAGE_NAME IS NULL
      INTO :WHO, :WHO_TYPE, :WHAT, :WHAT_TYPE
  DO
  BEGIN
    TO_CLAUSE = CASE WHO_TYPE
                  WHEN 2 THEN 'TRIGGER'
                  WHEN 5 THEN 'PROCEDURE'
                  ELSE 'FUNCTION'
                END || ' "' || WHO || '"';
    IF (WHAT = 'AUDIT_LOG') THEN
      /* The journal of changes is only ever added to. */
      EXECUTE STATEMENT 'GRANT INSERT ON "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE IN (0, 1)) THEN
      EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 5) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 15) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 7) THEN
      EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE
      EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || WHAT || '" TO ' || TO_CLAUSE;
  END
END^

SET TERM ; ^

COMMIT;

UPDATE OR INSERT INTO "HELP" (ID, "TEXT") VALUES (5,
'Содержание

Программа ведёт регистрацию входящей и исходящей корреспонденции организации.

С чего начать. Окно "Главное меню" (меню "Файл" -> "Главное меню", кнопка "Глав. меню") содержит все режимы программы; двойной щелчок или Enter по пункту открывает режим. Открытые окна перечислены в меню "Окно" и в списке на навигационной панели; кнопки "Пред. окно", "След. окно" и "Закрыть окно" переключают и закрывают их.

Регистрация документа. "Регистрация нового документа" (или Ins в картотеке документов) открывает регистрационную карточку. Заполните первую страницу (вид корреспонденции, входящий или исходящий, вид документа, дата), затем страницу входящего или исходящего документа и нажмите "Сохранить" (F2): сервер присвоит регистрационный номер. В карточке Ctrl+1, Ctrl+2, Ctrl+3 переключают страницы. Номер дела выбирается из номенклатуры дел кнопкой у поля или вводится вручную.

Поиск документов. "Картотека документов" и списки входящих и исходящих документов открываются с системой поиска и отбора (навигатором): задайте условия и нажмите "Выполнить запрос" (F9). Enter или F4 на строке списка открывает карточку документа. Подробнее - кнопка "Подсказка" в окне списка и в навигаторе.

Контроль исполнения. Кнопка "Контроль за исполнением документов" на рабочей панели открывает документы на контроле; срок, приходящийся на выходной день, наступает в ближайший рабочий день. Подробнее - кнопка "Справка" в окне контроля.

Реестры. Кнопка "Печать реестров документов" открывает печать реестров входящих и исходящих документов за день или период. Подробнее - кнопка "Подсказка" в окне реестров.

Справочники, пользователи и параметры программы находятся в главном меню (раздел администрирования доступен администратору).')
MATCHING (ID);

UPDATE "HELP" SET "TEXT" = REPLACE("TEXT",
  'для текстовых колонок и дат - количество значений, для числовых - сумму.',
  'для сумм денег, количеств (листов, экземпляров) и размеров файлов - сумму, для остальных колонок - количество значений.')
WHERE ID = 3;

UPDATE "HELP" SET "TEXT" = REPLACE("TEXT",
  'После печати реестра входящих документов документы получают признак печати и в следующий реестр уже не попадают;',
  'После печати реестра входящих документов программа спрашивает, напечатан ли реестр; если ответить "Да", документы получают признак печати и в следующий реестр уже не попадают;')
WHERE ID = 4 AND "TEXT" NOT CONTAINING 'напечатан ли реестр';

COMMIT;
