/*
  Server procedures: exceptions, row procedures of the documents and books,
  registration and numbering, approval, acquaintance, control, counters,
  users, journals and notification counts.

  Registration numbers come from the generators GEN_NDOC_VXOD and
  GEN_NDOC_ISXOD. A generator holds the last number issued; GEN_ID is atomic
  and outside transactions, so two workstations registering at the same
  moment always get different numbers. A number taken by a registration that
  is later rolled back is not reused (a gap, never a duplicate).

  Setting a counter (EDIT_CURENT_NDOC_*) and taking a number (TAKE_NDOC,
  used by every registration) exclude each other through two further
  generators, so that a set is never interleaved with a registration:
  GEN_NDOC_SETTING counts the sets in progress and GEN_NDOC_TAKING the
  registrations taking a number. A registration announces itself in
  GEN_NDOC_TAKING and backs off while a set is in progress; a set announces
  itself in GEN_NDOC_SETTING and waits until no registration is taking a
  number. Taking a number works in a read-only transaction too; setting a
  counter needs a read-write one, for its row in the journal of changes.

  State changes that must happen once (approval, numbering an approved
  outgoing document) test and change the row in one UPDATE and check
  ROW_COUNT; a second workstation working on the same row either finds the
  state already changed (named exception) or gets the server's update
  conflict.

  Who may change what is checked here, by the caller's role (CURRENT_ROLE)
  and the employee linked to the caller's login (GET_CALLER), at the head
  of each procedure in a block of its own; the roles have no right to write
  the tables themselves (05_roles_grants.sql), so these checks hold against
  plain SQL too. The administrator (the role ADMIN, SYSDBA or the database
  owner) may do everything, and the journal of changes keeps what he does.
    - Registration (ADDVXOD, ADDISXOD, and ADD_MAIL_DOC for the letter an
      incoming document came from) and the incoming card (EDIT_VXOD): a
      secretary (SECRETAR); the manager (RESOL) who is an incoming
      document's resolution author changes its resolution and control date.
    - An outgoing document (ADD_ISXOD_FOR_UTVERGDEN, EDIT_ISXOD, its further
      addressees): its author while it is not sent for approval or has been
      returned, a secretary (CHECK_ISXOD_CHANGE); once sent its author and
      approver are fixed, once approved its content too. A document the
      secretary registered at once, without approval, stays his to change. Approval by a
      manager (RESOL) to whom it is sent and who is not its author,
      numbering by a secretary.
    - Executors, employees to acquaint, resolutions, control dates: a
      secretary or the document's responsible manager
      (CHECK_DOC_DETAIL_RIGHTS); removal from control: a secretary or a
      manager; an employee confirms only his own acquaintance.
    - Reference books: a secretary (CHECK_BOOK_RIGHTS), the book of
      standard resolutions also a manager; in-use rows are not deleted.
      The addressees' e-mail addresses (SET_ADRESAT_EMAIL) as their book.
    - Linking a login to an employee: the administrator, one to one.
*/

CREATE GENERATOR GEN_NDOC_SETTING;
CREATE GENERATOR GEN_NDOC_TAKING;

COMMIT;

/* ------------------------------------------------------------------ */
/* Exceptions                                                          */
/* ------------------------------------------------------------------ */

CREATE EXCEPTION E_DOC_NOT_FOUND
  'Документ не найден в базе данных. Обновите список и повторите действие.';
CREATE EXCEPTION E_ROW_NOT_FOUND
  'Запись не найдена в базе данных. Обновите список и повторите действие.';
CREATE EXCEPTION E_UTVERGDEN_VALUE
  'Недопустимое значение признака утверждения документа (допустимы 0, 1 и -1).';
CREATE EXCEPTION E_UTVERGDEN_STATE
  'Состояние утверждения исходящего документа не допускает этого действия: документ уже утвержден, отклонен, зарегистрирован или не отправлен на утверждение. Обновите данные.';
CREATE EXCEPTION E_REG_ISXOD_STATE
  'Регистрационный номер присваивается только утвержденному исходящему документу без номера. Документ не утвержден или номер ему уже присвоен. Обновите данные.';
CREATE EXCEPTION E_KONTROL_NOT_FOUND
  'Контроль документа с указанной датой не найден или уже снят.';
CREATE EXCEPTION E_COUNTER_VALUE
  'Недопустимое значение счетчика регистрационных номеров (нужно целое число не меньше 0).';
CREATE EXCEPTION E_REF_IN_USE
  'Запись справочника используется в других записях и не может быть удалена.';
CREATE EXCEPTION E_COUNTER_BELOW_ISSUED
  'Значение счетчика меньше наибольшего регистрационного номера, уже присвоенного документу этого вида в текущем году: следующие документы получили бы повторяющиеся номера.';
CREATE EXCEPTION E_COUNTER_BUSY
  'Счетчик регистрационных номеров сейчас изменяется с другого рабочего места. Повторите действие.';
CREATE EXCEPTION E_ACCESS_DENIED
  'Это действие недоступно вашей роли в программе.';
CREATE EXCEPTION E_KONTROL_NOT_REMOVED
  'Документ не снят с контроля: отменять нечего. Обновите данные.';
CREATE EXCEPTION E_DOC_FIXED
  'Документ в этом состоянии не изменяется: исходящий документ, отправленный на утверждение или утвержденный, изменяет только администратор.';
CREATE EXCEPTION E_USER_LINKED
  'Пользователь БД и сотрудник связываются один к одному: один из них уже связан с другим.';
CREATE EXCEPTION E_PARAM_VALUE
  'Недопустимое значение параметра программы.';
CREATE EXCEPTION E_NOMENKLATURE_NOM
  'Номер подразделения в номенклатуре дел не может быть пустым.';
CREATE EXCEPTION E_MAIL_REGISTERED
  'Письмо уже зарегистрировано.';

COMMIT;

SET TERM ^ ;

/* ------------------------------------------------------------------ */
/* Helpers                                                             */
/* ------------------------------------------------------------------ */

/* The latest working day on or before P_DATE. NON_WORKING_DAYS lists the
   days off of the years it knows, Saturdays and Sundays included (a working
   Saturday is absent); a year it has no row for takes Saturdays and Sundays.
   With the program parameter Kontrol_Work_Days set to 0 every day counts as
   working. */
CREATE PROCEDURE LAST_WORKING_DAY (P_DATE DATE)
RETURNS (P_DAY DATE)
AS
  DECLARE N INTEGER = 0;
  DECLARE Y0 DATE;
BEGIN
  P_DAY = P_DATE;
  IF (P_DAY IS NULL OR EXISTS (SELECT 1 FROM PARAMS p
                                WHERE p.NAME = 'Kontrol_Work_Days' AND TRIM(p.VALUE_PARAM) = '0')) THEN
    EXIT;
  WHILE (N < 60) DO
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM NON_WORKING_DAYS d WHERE d.DAT = :P_DAY)) THEN
    BEGIN
      Y0 = P_DAY - EXTRACT(YEARDAY FROM P_DAY);
      IF (EXTRACT(WEEKDAY FROM P_DAY) NOT IN (0, 6)
          OR EXISTS (SELECT 1 FROM NON_WORKING_DAYS d
                      WHERE d.DAT BETWEEN :Y0 AND DATEADD(1 YEAR TO :Y0) - 1)) THEN
        LEAVE;
    END
    P_DAY = P_DAY - 1;
    N = N + 1;
  END
END^

/* Control state of a document on the day P_DATE: 0 no control date, 1 every
   control removed, 2 under control and no date passed, 3 a control date has
   passed. A control date that falls on a day off is due on the next working
   day (LAST_WORKING_DAY, parameter Kontrol_Work_Days), as the control window
   and GET_INFO_DOC_KONTROL judge it: a date has passed when it is not after
   the last working day before P_DATE. */
CREATE PROCEDURE GET_PR_KONTROL_AT (P_ID_REG INTEGER, P_DATE DATE)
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
CREATE PROCEDURE GET_PR_KONTROL (P_ID_REG INTEGER)
RETURNS (PR_KONTROL SMALLINT)
AS
BEGIN
  EXECUTE PROCEDURE GET_PR_KONTROL_AT (:P_ID_REG, CURRENT_DATE) RETURNING_VALUES :PR_KONTROL;
END^

/* Employee key from the text the notification counts receive; anything
   that is not a number reads as 0 (no employee). */
CREATE PROCEDURE GET_ISPOLN_FROM_TEXT (P_TEXT VARCHAR(63))
RETURNS (P_ID INTEGER)
AS
BEGIN
  P_ID = 0;
  BEGIN
    P_ID = CAST(TRIM(P_TEXT) AS INTEGER);
    WHEN ANY DO P_ID = 0;
  END
  P_ID = COALESCE(P_ID, 0);
END^

/* Who calls: IS_ADMIN 1 for the administrator (the role ADMIN or RDB$ADMIN,
   SYSDBA, the database owner); ROLE_NAME the role of the connection;
   ID_ISPOLN the employee linked to the login (null if none). */
CREATE PROCEDURE GET_CALLER
RETURNS (IS_ADMIN SMALLINT, ROLE_NAME VARCHAR(63), ID_ISPOLN INTEGER)
AS
  DECLARE OWNER_NAME VARCHAR(63);
BEGIN
  ROLE_NAME = TRIM(CURRENT_ROLE);
  SELECT TRIM(r.RDB$OWNER_NAME) FROM RDB$RELATIONS r
    WHERE r.RDB$RELATION_NAME = 'RDB$DATABASE'
    INTO :OWNER_NAME;
  IS_ADMIN = IIF(CURRENT_USER = 'SYSDBA' OR CURRENT_USER = OWNER_NAME
                 OR ROLE_NAME IN ('ADMIN', 'RDB$ADMIN'), 1, 0);
  ID_ISPOLN = NULL;
  SELECT FIRST 1 i.ID FROM SP_ISPOLN i
    WHERE UPPER(i.USER_NAME) = UPPER(CURRENT_USER)
    ORDER BY i.ID
    INTO :ID_ISPOLN;
  SUSPEND;
END^

/* Refuses the caller (E_ACCESS_DENIED with P_MESSAGE) unless he is the
   administrator or his role is one of P_ROLES, a list such as
   'SECRETAR,RESOL'. */
CREATE PROCEDURE CHECK_CALLER_ROLE (P_ROLES VARCHAR(100), P_MESSAGE VARCHAR(500))
AS
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
BEGIN
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 0 AND POSITION(',' || COALESCE(ROLE_NAME, '') || ',' IN ',' || P_ROLES || ',') = 0) THEN
    EXCEPTION E_ACCESS_DENIED P_MESSAGE;
END^

/* The reference books are changed by a secretary or the administrator, and
   only through their procedures; the other roles read and choose. */
CREATE PROCEDURE CHECK_BOOK_RIGHTS
AS
BEGIN
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR',
    'Справочники изменяют секретарь и администратор; вашей роли они доступны для просмотра и выбора.');
END^

/* The details of document P_ID_REG (executors, employees to acquaint,
   resolutions, additional control dates): a secretary, the administrator,
   or the manager (RESOL) who is the document's responsible person
   (REGISTR.ISPOLN: the resolution author of an incoming document). */
CREATE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (P_ID_REG INTEGER)
AS
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
  DECLARE RESPONSIBLE INTEGER;
BEGIN
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 1 OR ROLE_NAME = 'SECRETAR') THEN EXIT;
  SELECT r.ISPOLN FROM REGISTR r WHERE r.ID = :P_ID_REG INTO :RESPONSIBLE;
  IF (ROLE_NAME IS DISTINCT FROM 'RESOL' OR ME IS NULL OR RESPONSIBLE IS DISTINCT FROM ME) THEN
    EXCEPTION E_ACCESS_DENIED 'Исполнителей, ознакомление, резолюции и сроки контроля документа ведут секретарь и руководитель (роль Resol), ответственный за документ.';
END^

/* Whether the caller may change outgoing document P_ID_REG by what he
   changes, P_WHAT: 1 the registrar's details (case, correspondence and
   document kind, sheets, note, letterhead, postage, the incoming document
   answered), 2 its content (summary, addressees, date), 3 its author and
   approver. Raises the reason when he may not:
     - the administrator changes anything in any state (the journal of
       changes keeps it);
     - a secretary changes the registrar's details in any state, and the
       rest while the document is not sent for approval, has been returned
       to its author (rejected), or was registered by the secretary without
       approval (ADDISXOD: approved, no approval date);
     - its author (the employee linked to the login) changes everything
       while it is not sent or has been returned;
     - nobody else changes anything.
   So once sent, the author and approver are fixed; once approved by a
   manager (numbered or not), the content too. */
CREATE PROCEDURE CHECK_ISXOD_CHANGE (P_ID_REG INTEGER, P_WHAT SMALLINT)
AS
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
  DECLARE AUTHOR INTEGER;
  DECLARE ST SMALLINT;
  DECLARE APPROVED_ON DATE;
  DECLARE NDOC INTEGER;
  DECLARE DOC_STATE SMALLINT;
BEGIN
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 1) THEN EXIT;
  SELECT x.ID_ISPOLN, x.PR_UTVERGDEN, x.DAT_UTVERGDEN, r.NDOC
    FROM REGISTR r LEFT JOIN ISXOD x ON x.ID_REG = r.ID
    WHERE r.ID = :P_ID_REG
    INTO :AUTHOR, :ST, :APPROVED_ON, :NDOC;
  /* 0 open (not sent, or returned), 1 sent, 2 approved by a manager,
     3 registered by the secretary without approval */
  DOC_STATE = CASE
                WHEN ST = 1 AND APPROVED_ON IS NOT NULL THEN 2
                WHEN ST = 0 THEN 1
                WHEN ST = 1 OR NDOC IS NOT NULL THEN 3
                ELSE 0
              END;
  IF (ROLE_NAME = 'SECRETAR' AND (DOC_STATE IN (0, 3) OR P_WHAT = 1)) THEN EXIT;
  IF (ROLE_NAME IS DISTINCT FROM 'SECRETAR' AND (ME IS NULL OR AUTHOR IS DISTINCT FROM ME)) THEN
    EXCEPTION E_ACCESS_DENIED 'Исходящий документ изменяют его автор (пока документ не отправлен на утверждение), секретарь и администратор.';
  IF (DOC_STATE = 0) THEN EXIT;
  IF (DOC_STATE = 3) THEN
    EXCEPTION E_ACCESS_DENIED 'Исходящий документ зарегистрирован секретарем без утверждения: его карточку ведет секретарь.';
  IF (P_WHAT = 1) THEN
    EXCEPTION E_DOC_FIXED 'Исходящий документ отправлен на утверждение: его карточку дальше ведет секретарь; автору она возвращается, когда документ отклонен.';
  IF (DOC_STATE = 2) THEN
    EXCEPTION E_DOC_FIXED 'Исходящий документ утвержден: его содержание, адресаты, дата, автор и утверждающий руководитель больше не изменяются (исправить их может только администратор).';
  IF (P_WHAT = 3) THEN
    EXCEPTION E_DOC_FIXED 'Исходящий документ отправлен на утверждение: автор и утверждающий руководитель не изменяются, пока документ не возвращен автору.';
  EXCEPTION E_DOC_FIXED 'Исходящий документ ожидает утверждения: его содержание, адресаты и дата не изменяются, пока документ не возвращен автору.';
END^

/* The next registration number of the kind (0 incoming, 1 outgoing). Waits
   while a counter is being set (see the head of this file); after about a
   second of waiting it takes the number anyway. */
CREATE PROCEDURE TAKE_NDOC (P_HARDOC SMALLINT)
RETURNS (P_NDOC INTEGER)
AS
  DECLARE X BIGINT;
  DECLARE TRIES INTEGER = 0;
BEGIN
  WHILE (1 = 1) DO
  BEGIN
    X = GEN_ID(GEN_NDOC_TAKING, 1);
    IF (GEN_ID(GEN_NDOC_SETTING, 0) <= 0 OR TRIES >= 300000) THEN
      LEAVE;
    X = GEN_ID(GEN_NDOC_TAKING, -1);
    TRIES = TRIES + 1;
  END
  BEGIN
    IF (P_HARDOC = 0) THEN
      P_NDOC = GEN_ID(GEN_NDOC_VXOD, 1);
    ELSE
      P_NDOC = GEN_ID(GEN_NDOC_ISXOD, 1);
    WHEN ANY DO
    BEGIN
      X = GEN_ID(GEN_NDOC_TAKING, -1);
      EXCEPTION;
    END
  END
  X = GEN_ID(GEN_NDOC_TAKING, -1);
END^

/* Journals a change of a registration counter: P_TABLE names the generator,
   P_OLD and P_NEW its value before and after. Empty here; 08_audit.sql gives
   it its body once the journal of changes exists. Only SET_NDOC runs it. */
CREATE PROCEDURE AUDIT_COUNTER_CHANGE (P_TABLE VARCHAR(63), P_OLD BIGINT, P_NEW BIGINT)
AS
BEGIN
END^

/* Sets the counter of the kind so that the next registration gets
   P_VALUE + 1, with no registration in between. Only the administrator; a
   value below the highest number issued to a document of the kind
   registered in the current year is refused (it would issue that number
   again). Each change is journaled (AUDIT_COUNTER_CHANGE, in a transaction
   of its own: the generator is not rolled back with the caller either); a
   change that cannot be journaled is undone. */
CREATE PROCEDURE SET_NDOC (P_HARDOC SMALLINT, P_VALUE INTEGER)
AS
  DECLARE X BIGINT;
  DECLARE CUR BIGINT;
  DECLARE CHANGED SMALLINT = 0;
  DECLARE TRIES INTEGER = 0;
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ID_ISPOLN INTEGER;
  DECLARE MAX_ISSUED INTEGER;
BEGIN
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ID_ISPOLN;
  IF (IS_ADMIN = 0) THEN
    EXCEPTION E_ACCESS_DENIED 'Счетчик регистрационных номеров устанавливает только администратор.';
  IF (P_VALUE IS NULL OR P_VALUE < 0) THEN EXCEPTION E_COUNTER_VALUE;
  SELECT MAX(r.NDOC) FROM REGISTR r
    WHERE r.HARDOC = :P_HARDOC
      AND r.DAT_DOC >= CURRENT_DATE - EXTRACT(YEARDAY FROM CURRENT_DATE)
    INTO :MAX_ISSUED;
  IF (P_VALUE < MAX_ISSUED) THEN
    EXCEPTION E_COUNTER_BELOW_ISSUED
      'Нельзя установить счетчик ' || P_VALUE || ': документу этого вида в текущем году уже присвоен номер '
      || MAX_ISSUED || ', и следующие документы получили бы повторяющиеся номера. Укажите значение не меньше '
      || MAX_ISSUED || '.';

  /* One set at a time. */
  X = GEN_ID(GEN_NDOC_SETTING, 1);
  IF (X <> 1) THEN
  BEGIN
    X = GEN_ID(GEN_NDOC_SETTING, -1);
    EXCEPTION E_COUNTER_BUSY;
  END
  BEGIN
    /* Registrations that took their turn before the mark finish first. */
    WHILE (GEN_ID(GEN_NDOC_TAKING, 0) > 0 AND TRIES < 300000) DO
      TRIES = TRIES + 1;
    IF (P_HARDOC = 0) THEN
    BEGIN
      CUR = GEN_ID(GEN_NDOC_VXOD, 0);
      X = GEN_ID(GEN_NDOC_VXOD, P_VALUE - CUR);
    END
    ELSE
    BEGIN
      CUR = GEN_ID(GEN_NDOC_ISXOD, 0);
      X = GEN_ID(GEN_NDOC_ISXOD, P_VALUE - CUR);
    END
    CHANGED = 1;
    EXECUTE PROCEDURE AUDIT_COUNTER_CHANGE (IIF(P_HARDOC = 0, 'GEN_NDOC_VXOD', 'GEN_NDOC_ISXOD'), :CUR, :P_VALUE);
    WHEN ANY DO
    BEGIN
      IF (CHANGED = 1) THEN
      BEGIN
        IF (P_HARDOC = 0) THEN
          X = GEN_ID(GEN_NDOC_VXOD, CUR - P_VALUE);
        ELSE
          X = GEN_ID(GEN_NDOC_ISXOD, CUR - P_VALUE);
      END
      X = GEN_ID(GEN_NDOC_SETTING, -1);
      EXCEPTION;
    END
  END
  X = GEN_ID(GEN_NDOC_SETTING, -1);
END^

/* ------------------------------------------------------------------ */
/* Registration of documents                                           */
/* ------------------------------------------------------------------ */

/* Registers an incoming document: REGISTR row, VXOD row, next incoming
   number. A secretary or the administrator. */
CREATE PROCEDURE ADDVXOD (
    DAT_DOC        DATE,
    N_DELO         VARCHAR(50),
    HARDOC         SMALLINT,
    VID_DOC        INTEGER,
    VID_POST       INTEGER,
    ISPOLN         INTEGER,
    SODERG         VARCHAR(512),
    ADRESAT        VARCHAR(256),
    KOL_LST        INTEGER,
    KOL_LST_PRIL   INTEGER,
    PRIM           VARCHAR(2048),
    P_PRN          SMALLINT,
    OTMET          SMALLINT,
    N_ISX          VARCHAR(50),
    DAT_ISX        DATE,
    DAT_POL        DATE,
    DAT_ISPOLN     DATE,
    PRIZN_ISP      SMALLINT,
    DAT_SN_KONTR   DATE,
    N_NMK          VARCHAR(50),
    XOD_ISPOLN     VARCHAR(50),
    SVAZ_DOC       INTEGER,
    RESOLUCY       VARCHAR(1024),
    DAT_RESOLUCY   DATE,
    PARENT_ID_REG  INTEGER)
RETURNS (P_NDOC INTEGER, P_ID_REG INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR',
    'Регистрирует документы секретарь (или администратор).');

  P_ID_REG = GEN_ID(GEN_REGISTR_ID, 1);
  EXECUTE PROCEDURE TAKE_NDOC (0) RETURNING_VALUES :P_NDOC;
  INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, VID_DOC, VID_POST, ISPOLN, SODERG,
                       ADRESAT, KOL_LST, KOL_LST_PRIL, PRIM, P_PRN, OTMET, N_DELO)
  VALUES (:P_ID_REG, :P_NDOC, COALESCE(:DAT_DOC, CURRENT_DATE), 0, :VID_DOC, :VID_POST,
          :ISPOLN, :SODERG, :ADRESAT, :KOL_LST, :KOL_LST_PRIL, :PRIM, :P_PRN, :OTMET, :N_DELO);
  INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN, PRIZN_ISP, DAT_SN_KONTR,
                    N_NMK, XOD_ISPOLN, SVAZ_DOC, RESOLUCY, DAT_RESOLUCY, PARENT_ID_REG)
  VALUES (GEN_ID(GEN_VXOD_ID, 1), :P_ID_REG, :N_ISX, :DAT_ISX, :DAT_POL, :DAT_ISPOLN,
          :PRIZN_ISP, :DAT_SN_KONTR, :N_NMK, :XOD_ISPOLN, :SVAZ_DOC, :RESOLUCY,
          :DAT_RESOLUCY, :PARENT_ID_REG);
END^

/* Registers an outgoing document with the next outgoing number. A document
   registered this way needs no approval and is stored as approved: a
   secretary or the administrator only (an author prepares his document
   for approval, ADD_ISXOD_FOR_UTVERGDEN). */
CREATE PROCEDURE ADDISXOD (
    DAT_DOC           DATE,
    N_DELO            VARCHAR(50),
    HARDOC            SMALLINT,
    VID_DOC           INTEGER,
    VID_POST          INTEGER,
    ISPOLN            INTEGER,
    SODERG            VARCHAR(512),
    ADRESAT           VARCHAR(256),
    KOL_LST           INTEGER,
    KOL_LST_PRIL      INTEGER,
    PRIM              VARCHAR(2048),
    P_PRN             SMALLINT,
    OTMET             SMALLINT,
    REG_NOM_BLANK     VARCHAR(20),
    NDOC_DOP          VARCHAR(20),
    NID_VXOD          INTEGER,
    CENA_KONV         NUMERIC(18,2),
    CENA_MRK          NUMERIC(18,2),
    CENA_KART_UVED    NUMERIC(18,2),
    AUTOR             INTEGER,
    ID_PODRAZDELEN    INTEGER,
    VID_KONTROL_VXOD  SMALLINT,
    ID_SN_KONTROL     INTEGER)
RETURNS (P_NDOC INTEGER, P_ID_REG INTEGER)
AS
  DECLARE PODR INTEGER;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR',
    'Регистрировать исходящий документ сразу с номером может секретарь или администратор; автор готовит документ для утверждения.');

  PODR = ID_PODRAZDELEN;
  IF (PODR IS NULL AND AUTOR IS NOT NULL) THEN
    SELECT i.ID_PODRAZDELEN FROM SP_ISPOLN i WHERE i.ID = :AUTOR INTO :PODR;
  P_ID_REG = GEN_ID(GEN_REGISTR_ID, 1);
  EXECUTE PROCEDURE TAKE_NDOC (1) RETURNING_VALUES :P_NDOC;
  INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, VID_DOC, VID_POST, ISPOLN, SODERG,
                       ADRESAT, KOL_LST, KOL_LST_PRIL, PRIM, P_PRN, OTMET, N_DELO)
  VALUES (:P_ID_REG, :P_NDOC, COALESCE(:DAT_DOC, CURRENT_DATE), 1, :VID_DOC, :VID_POST,
          :ISPOLN, :SODERG, :ADRESAT, :KOL_LST, :KOL_LST_PRIL, :PRIM, :P_PRN, :OTMET, :N_DELO);
  INSERT INTO ISXOD (ID, ID_REG, NDOC_DOP, REG_NOM_BLANK, CENA_KONV, CENA_MRK, CENA_KART_UVED,
                     ID_VXOD, ID_ISPOLN, ID_PODRAZDELEN, DAT_UTVERGDEN, PR_UTVERGDEN,
                     VID_KONTROL_VXOD, ID_SN_KONTROL)
  VALUES (GEN_ID(GEN_ISXOD_ID, 1), :P_ID_REG, :NDOC_DOP, :REG_NOM_BLANK, :CENA_KONV, :CENA_MRK,
          :CENA_KART_UVED, :NID_VXOD, :AUTOR, :PODR, NULL, 1,
          :VID_KONTROL_VXOD, :ID_SN_KONTROL);
END^

/* Stores an outgoing document prepared by its author, without a number and
   not yet sent for approval (PR_UTVERGDEN null). Its author is the caller's
   own employee; a secretary or the administrator may name another. */
CREATE PROCEDURE ADD_ISXOD_FOR_UTVERGDEN (
    DAT_DOC           DATE,
    HARDOC            SMALLINT,
    VID_DOC           INTEGER,
    VID_POST          INTEGER,
    AUTOR             INTEGER,
    NDOC_DOP          VARCHAR(20),
    ID_VXOD           INTEGER,
    VID_KONTROL_VXOD  SMALLINT,
    ID_SN_KONTROL     INTEGER)
RETURNS (P_ID_REG INTEGER)
AS
  DECLARE PODR INTEGER;
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
BEGIN
  /* Rights */
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 0 AND ROLE_NAME IS DISTINCT FROM 'SECRETAR') THEN
  BEGIN
    IF (ME IS NULL) THEN
      EXCEPTION E_ACCESS_DENIED 'Ваш логин не связан с сотрудником из справочника: подготовить документ для утверждения нельзя. Обратитесь к администратору.';
    IF (AUTOR IS DISTINCT FROM ME) THEN
      EXCEPTION E_ACCESS_DENIED 'Документ для утверждения готовит его автор: автором указывается сотрудник, связанный с вашим логином.';
  END

  IF (AUTOR IS NOT NULL) THEN
    SELECT i.ID_PODRAZDELEN FROM SP_ISPOLN i WHERE i.ID = :AUTOR INTO :PODR;
  P_ID_REG = GEN_ID(GEN_REGISTR_ID, 1);
  INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, VID_DOC, VID_POST)
  VALUES (:P_ID_REG, NULL, COALESCE(:DAT_DOC, CURRENT_DATE), 1, :VID_DOC, :VID_POST);
  INSERT INTO ISXOD (ID, ID_REG, NDOC_DOP, ID_VXOD, ID_ISPOLN, ID_PODRAZDELEN, PR_UTVERGDEN,
                     VID_KONTROL_VXOD, ID_SN_KONTROL)
  VALUES (GEN_ID(GEN_ISXOD_ID, 1), :P_ID_REG, :NDOC_DOP, :ID_VXOD, :AUTOR, :PODR, NULL,
          :VID_KONTROL_VXOD, :ID_SN_KONTROL);
END^

/* Saves the card of an incoming document. A secretary or the administrator
   changes every value; the manager (RESOL) who is the document's resolution
   author changes its resolution, resolution date and control date; nobody
   else changes anything (a save that changes nothing passes). */
CREATE PROCEDURE EDIT_VXOD (
    ID_REG         INTEGER,
    DAT_DOC        DATE,
    N_DELO         VARCHAR(50),
    VID_DOC        INTEGER,
    VID_POST       INTEGER,
    ISPOLN         INTEGER,
    SODERG         VARCHAR(512),
    ADRESAT        VARCHAR(256),
    KOL_LST        INTEGER,
    KOL_LST_PRIL   INTEGER,
    PRIM           VARCHAR(2048),
    N_ISX          VARCHAR(50),
    DAT_ISX        DATE,
    DAT_POL        DATE,
    DAT_ISPOLN     DATE,
    RESOLUCY       VARCHAR(1024),
    DAT_RESOLUCY   DATE,
    PARENT_ID_REG  INTEGER)
AS
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
  DECLARE FOUND SMALLINT = 0;
  DECLARE OLD_DAT_DOC DATE;
  DECLARE OLD_N_DELO VARCHAR(50);
  DECLARE OLD_VID_DOC INTEGER;
  DECLARE OLD_VID_POST INTEGER;
  DECLARE OLD_ISPOLN INTEGER;
  DECLARE OLD_SODERG VARCHAR(512);
  DECLARE OLD_ADRESAT VARCHAR(256);
  DECLARE OLD_KOL_LST INTEGER;
  DECLARE OLD_KOL_LST_PRIL INTEGER;
  DECLARE OLD_PRIM VARCHAR(2048);
  DECLARE OLD_N_ISX VARCHAR(50);
  DECLARE OLD_DAT_ISX DATE;
  DECLARE OLD_DAT_POL DATE;
  DECLARE OLD_DAT_ISPOLN DATE;
  DECLARE OLD_RESOLUCY VARCHAR(1024);
  DECLARE OLD_DAT_RESOLUCY DATE;
  DECLARE OLD_PARENT_ID_REG INTEGER;
BEGIN
  /* Rights: what the caller changes, measured against the stored card. */
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 0 AND ROLE_NAME IS DISTINCT FROM 'SECRETAR') THEN
  BEGIN
    SELECT r.DAT_DOC, r.N_DELO, r.VID_DOC, r.VID_POST, r.ISPOLN, r.SODERG, r.ADRESAT, r.KOL_LST,
           r.KOL_LST_PRIL, r.PRIM, v.N_ISX, v.DAT_ISX, v.DAT_POL, v.DAT_ISPOLN, v.RESOLUCY,
           v.DAT_RESOLUCY, v.PARENT_ID_REG, 1
      FROM REGISTR r LEFT JOIN VXOD v ON v.ID_REG = r.ID
      WHERE r.ID = :ID_REG AND r.HARDOC = 0
      INTO :OLD_DAT_DOC, :OLD_N_DELO, :OLD_VID_DOC, :OLD_VID_POST, :OLD_ISPOLN, :OLD_SODERG, :OLD_ADRESAT,
           :OLD_KOL_LST, :OLD_KOL_LST_PRIL, :OLD_PRIM, :OLD_N_ISX, :OLD_DAT_ISX, :OLD_DAT_POL,
           :OLD_DAT_ISPOLN, :OLD_RESOLUCY, :OLD_DAT_RESOLUCY, :OLD_PARENT_ID_REG, :FOUND;
    IF (FOUND = 1) THEN
    BEGIN
      IF ((DAT_DOC IS NOT NULL AND DAT_DOC IS DISTINCT FROM OLD_DAT_DOC)
          OR COALESCE(N_DELO, '') <> COALESCE(OLD_N_DELO, '')
          OR VID_DOC IS DISTINCT FROM OLD_VID_DOC
          OR VID_POST IS DISTINCT FROM OLD_VID_POST
          OR ISPOLN IS DISTINCT FROM OLD_ISPOLN
          OR COALESCE(SODERG, '') <> COALESCE(OLD_SODERG, '')
          OR COALESCE(ADRESAT, '') <> COALESCE(OLD_ADRESAT, '')
          OR COALESCE(KOL_LST, 0) <> COALESCE(OLD_KOL_LST, 0)
          OR COALESCE(KOL_LST_PRIL, 0) <> COALESCE(OLD_KOL_LST_PRIL, 0)
          OR COALESCE(PRIM, '') <> COALESCE(OLD_PRIM, '')
          OR COALESCE(N_ISX, '') <> COALESCE(OLD_N_ISX, '')
          OR DAT_ISX IS DISTINCT FROM OLD_DAT_ISX
          OR DAT_POL IS DISTINCT FROM OLD_DAT_POL
          OR IIF(PARENT_ID_REG = ID_REG, NULL, PARENT_ID_REG) IS DISTINCT FROM OLD_PARENT_ID_REG) THEN
        EXCEPTION E_ACCESS_DENIED 'Регистрационную карточку входящего документа изменяет секретарь; руководитель (роль Resol) вносит в карточки своих документов только резолюцию и срок исполнения.';
      IF ((COALESCE(RESOLUCY, '') <> COALESCE(OLD_RESOLUCY, '')
           OR DAT_RESOLUCY IS DISTINCT FROM OLD_DAT_RESOLUCY
           OR DAT_ISPOLN IS DISTINCT FROM OLD_DAT_ISPOLN)
          AND (ROLE_NAME IS DISTINCT FROM 'RESOL' OR ME IS NULL OR OLD_ISPOLN IS DISTINCT FROM ME)) THEN
        EXCEPTION E_ACCESS_DENIED 'Резолюцию и срок исполнения входящего документа вносят его автор резолюции (роль Resol) и секретарь.';
    END
  END

  UPDATE REGISTR SET
    DAT_DOC = COALESCE(:DAT_DOC, DAT_DOC),
    N_DELO = :N_DELO,
    VID_DOC = :VID_DOC,
    VID_POST = :VID_POST,
    ISPOLN = :ISPOLN,
    SODERG = :SODERG,
    ADRESAT = :ADRESAT,
    KOL_LST = :KOL_LST,
    KOL_LST_PRIL = :KOL_LST_PRIL,
    PRIM = :PRIM
  WHERE ID = :ID_REG AND HARDOC = 0;
  IF (ROW_COUNT = 0) THEN EXCEPTION E_DOC_NOT_FOUND;

  UPDATE VXOD SET
    N_ISX = :N_ISX,
    DAT_ISX = :DAT_ISX,
    DAT_POL = :DAT_POL,
    DAT_ISPOLN = :DAT_ISPOLN,
    RESOLUCY = :RESOLUCY,
    DAT_RESOLUCY = :DAT_RESOLUCY,
    PARENT_ID_REG = IIF(:PARENT_ID_REG = :ID_REG, NULL, :PARENT_ID_REG)
  WHERE ID_REG = :ID_REG;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN, RESOLUCY,
                      DAT_RESOLUCY, PARENT_ID_REG)
    VALUES (GEN_ID(GEN_VXOD_ID, 1), :ID_REG, :N_ISX, :DAT_ISX, :DAT_POL, :DAT_ISPOLN,
            :RESOLUCY, :DAT_RESOLUCY, IIF(:PARENT_ID_REG = :ID_REG, NULL, :PARENT_ID_REG));
END^

/* Saves the card of an outgoing document. Who may change what, by the
   document's approval state, is CHECK_ISXOD_CHANGE's; besides, only a
   secretary or the administrator names another employee as the author,
   and nobody but the administrator makes the author his own approver. A
   save that changes nothing passes. */
CREATE PROCEDURE EDIT_ISXOD (
    ID_REG            INTEGER,
    DAT_DOC           DATE,
    N_DELO            VARCHAR(50),
    VID_DOC           INTEGER,
    VID_POST          INTEGER,
    ISPOLN            INTEGER,
    SODERG            VARCHAR(512),
    ADRESAT           VARCHAR(256),
    KOL_LST           INTEGER,
    KOL_LST_PRIL      INTEGER,
    PRIM              VARCHAR(2048),
    REG_NOM_BLANK     VARCHAR(20),
    NDOC_DOP          VARCHAR(20),
    NID_VXOD          INTEGER,
    CENA_KONV         NUMERIC(18,2),
    CENA_MRK          NUMERIC(18,2),
    CENA_KART_UVED    NUMERIC(18,2),
    AUTOR             INTEGER,
    ID_PODRAZDELEN    INTEGER,
    VID_KONTROL_VXOD  SMALLINT,
    ID_SN_KONTROL     INTEGER)
AS
  DECLARE PODR INTEGER;
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
  DECLARE FOUND SMALLINT = 0;
  DECLARE OLD_DAT_DOC DATE;
  DECLARE OLD_N_DELO VARCHAR(50);
  DECLARE OLD_VID_DOC INTEGER;
  DECLARE OLD_VID_POST INTEGER;
  DECLARE OLD_ISPOLN INTEGER;
  DECLARE OLD_SODERG VARCHAR(512);
  DECLARE OLD_ADRESAT VARCHAR(256);
  DECLARE OLD_KOL_LST INTEGER;
  DECLARE OLD_KOL_LST_PRIL INTEGER;
  DECLARE OLD_PRIM VARCHAR(2048);
  DECLARE OLD_REG_NOM_BLANK VARCHAR(20);
  DECLARE OLD_NDOC_DOP VARCHAR(20);
  DECLARE OLD_ID_VXOD INTEGER;
  DECLARE OLD_CENA_KONV NUMERIC(18,2);
  DECLARE OLD_CENA_MRK NUMERIC(18,2);
  DECLARE OLD_CENA_KART_UVED NUMERIC(18,2);
  DECLARE OLD_AUTOR INTEGER;
  DECLARE OLD_VID_KONTROL_VXOD SMALLINT;
  DECLARE OLD_ID_SN_KONTROL INTEGER;
BEGIN
  /* Rights: each group of values the caller changes, measured against the
     stored card, by the document's state (CHECK_ISXOD_CHANGE). */
  SELECT r.DAT_DOC, r.N_DELO, r.VID_DOC, r.VID_POST, r.ISPOLN, r.SODERG, r.ADRESAT, r.KOL_LST,
         r.KOL_LST_PRIL, r.PRIM, x.REG_NOM_BLANK, x.NDOC_DOP, x.ID_VXOD, x.CENA_KONV, x.CENA_MRK,
         x.CENA_KART_UVED, x.ID_ISPOLN, x.VID_KONTROL_VXOD, x.ID_SN_KONTROL, 1
    FROM REGISTR r LEFT JOIN ISXOD x ON x.ID_REG = r.ID
    WHERE r.ID = :ID_REG AND r.HARDOC = 1
    INTO :OLD_DAT_DOC, :OLD_N_DELO, :OLD_VID_DOC, :OLD_VID_POST, :OLD_ISPOLN, :OLD_SODERG, :OLD_ADRESAT,
         :OLD_KOL_LST, :OLD_KOL_LST_PRIL, :OLD_PRIM, :OLD_REG_NOM_BLANK, :OLD_NDOC_DOP, :OLD_ID_VXOD,
         :OLD_CENA_KONV, :OLD_CENA_MRK, :OLD_CENA_KART_UVED, :OLD_AUTOR, :OLD_VID_KONTROL_VXOD,
         :OLD_ID_SN_KONTROL, :FOUND;
  IF (FOUND = 1) THEN
  BEGIN
    IF (ISPOLN IS DISTINCT FROM OLD_ISPOLN OR AUTOR IS DISTINCT FROM OLD_AUTOR) THEN
    BEGIN
      EXECUTE PROCEDURE CHECK_ISXOD_CHANGE (:ID_REG, 3);
      SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
      IF (IS_ADMIN = 0 AND ROLE_NAME IS DISTINCT FROM 'SECRETAR' AND AUTOR IS DISTINCT FROM ME) THEN
        EXCEPTION E_ACCESS_DENIED 'Автор исходящего документа - тот, кто его готовит: указать автором другого сотрудника может только секретарь.';
      IF (IS_ADMIN = 0 AND ISPOLN IS NOT NULL AND ISPOLN = AUTOR) THEN
        EXCEPTION E_ACCESS_DENIED 'Автор не утверждает свой документ: укажите утверждающим другого руководителя.';
    END
    IF ((DAT_DOC IS NOT NULL AND DAT_DOC IS DISTINCT FROM OLD_DAT_DOC)
        OR COALESCE(SODERG, '') <> COALESCE(OLD_SODERG, '')
        OR COALESCE(ADRESAT, '') <> COALESCE(OLD_ADRESAT, '')) THEN
      EXECUTE PROCEDURE CHECK_ISXOD_CHANGE (:ID_REG, 2);
    IF (COALESCE(N_DELO, '') <> COALESCE(OLD_N_DELO, '')
        OR VID_DOC IS DISTINCT FROM OLD_VID_DOC
        OR VID_POST IS DISTINCT FROM OLD_VID_POST
        OR COALESCE(KOL_LST, 0) <> COALESCE(OLD_KOL_LST, 0)
        OR COALESCE(KOL_LST_PRIL, 0) <> COALESCE(OLD_KOL_LST_PRIL, 0)
        OR COALESCE(PRIM, '') <> COALESCE(OLD_PRIM, '')
        OR COALESCE(REG_NOM_BLANK, '') <> COALESCE(OLD_REG_NOM_BLANK, '')
        OR COALESCE(NDOC_DOP, '') <> COALESCE(OLD_NDOC_DOP, '')
        OR NID_VXOD IS DISTINCT FROM OLD_ID_VXOD
        OR CENA_KONV IS DISTINCT FROM OLD_CENA_KONV
        OR CENA_MRK IS DISTINCT FROM OLD_CENA_MRK
        OR CENA_KART_UVED IS DISTINCT FROM OLD_CENA_KART_UVED
        OR VID_KONTROL_VXOD IS DISTINCT FROM OLD_VID_KONTROL_VXOD
        OR ID_SN_KONTROL IS DISTINCT FROM OLD_ID_SN_KONTROL) THEN
      EXECUTE PROCEDURE CHECK_ISXOD_CHANGE (:ID_REG, 1);
  END

  PODR = ID_PODRAZDELEN;
  IF (PODR IS NULL AND AUTOR IS NOT NULL) THEN
    SELECT i.ID_PODRAZDELEN FROM SP_ISPOLN i WHERE i.ID = :AUTOR INTO :PODR;

  UPDATE REGISTR SET
    DAT_DOC = COALESCE(:DAT_DOC, DAT_DOC),
    N_DELO = :N_DELO,
    VID_DOC = :VID_DOC,
    VID_POST = :VID_POST,
    ISPOLN = :ISPOLN,
    SODERG = :SODERG,
    ADRESAT = :ADRESAT,
    KOL_LST = :KOL_LST,
    KOL_LST_PRIL = :KOL_LST_PRIL,
    PRIM = :PRIM
  WHERE ID = :ID_REG AND HARDOC = 1;
  IF (ROW_COUNT = 0) THEN EXCEPTION E_DOC_NOT_FOUND;

  UPDATE ISXOD SET
    REG_NOM_BLANK = :REG_NOM_BLANK,
    NDOC_DOP = :NDOC_DOP,
    ID_VXOD = :NID_VXOD,
    CENA_KONV = :CENA_KONV,
    CENA_MRK = :CENA_MRK,
    CENA_KART_UVED = :CENA_KART_UVED,
    ID_ISPOLN = :AUTOR,
    ID_PODRAZDELEN = :PODR,
    VID_KONTROL_VXOD = :VID_KONTROL_VXOD,
    ID_SN_KONTROL = :ID_SN_KONTROL
  WHERE ID_REG = :ID_REG;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO ISXOD (ID, ID_REG, REG_NOM_BLANK, NDOC_DOP, ID_VXOD, CENA_KONV, CENA_MRK,
                       CENA_KART_UVED, ID_ISPOLN, ID_PODRAZDELEN, VID_KONTROL_VXOD, ID_SN_KONTROL)
    VALUES (GEN_ID(GEN_ISXOD_ID, 1), :ID_REG, :REG_NOM_BLANK, :NDOC_DOP, :NID_VXOD, :CENA_KONV,
            :CENA_MRK, :CENA_KART_UVED, :AUTOR, :PODR, :VID_KONTROL_VXOD, :ID_SN_KONTROL);
END^

/* Marks the document as printed in a register. */
CREATE PROCEDURE EDIT_REG_P_PRN (P_ID INTEGER)
AS
BEGIN
  UPDATE REGISTR SET P_PRN = 1 WHERE ID = :P_ID;
END^

/* ------------------------------------------------------------------ */
/* Approval and numbering of outgoing documents                        */
/* ------------------------------------------------------------------ */

/* P_PR_UTV = 0 sends an unnumbered document for approval (from "not sent"
   or "rejected"; sending it again is harmless): its author, a secretary or
   the administrator. P_PR_UTV = 1 or -1 approves or rejects, and only a
   document in the state "sent for approval": a manager (RESOL) who is not
   its author and to whom it is addressed (or any manager when it names
   none), or the administrator. */
CREATE PROCEDURE SET_UTVERGDEN_ISXOD (P_ID_REG INTEGER, P_PR_UTV SMALLINT)
AS
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
  DECLARE AUTOR INTEGER;
  DECLARE APPROVER INTEGER;
BEGIN
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  SELECT x.ID_ISPOLN, r.ISPOLN FROM ISXOD x JOIN REGISTR r ON r.ID = x.ID_REG
    WHERE x.ID_REG = :P_ID_REG
    INTO :AUTOR, :APPROVER;
  IF (IS_ADMIN = 0) THEN
  BEGIN
    IF (P_PR_UTV = 0 AND ROLE_NAME IS DISTINCT FROM 'SECRETAR'
        AND AUTOR IS NOT NULL AND AUTOR IS DISTINCT FROM ME) THEN
      EXCEPTION E_ACCESS_DENIED 'Отправить исходящий документ на утверждение может только его автор или секретарь.';
    IF ((P_PR_UTV = 1 OR P_PR_UTV = -1)
        AND (ROLE_NAME IS DISTINCT FROM 'RESOL' OR ME IS NULL OR ME = AUTOR
             OR (APPROVER IS NOT NULL AND APPROVER <> ME))) THEN
      EXCEPTION E_ACCESS_DENIED 'Утвердить или отклонить исходящий документ может только руководитель (роль Resol), которому документ направлен; автор свой документ не утверждает.';
  END
  IF (P_PR_UTV = 0) THEN
  BEGIN
    UPDATE ISXOD x SET x.PR_UTVERGDEN = 0, x.DAT_UTVERGDEN = NULL
    WHERE x.ID_REG = :P_ID_REG
      AND (x.PR_UTVERGDEN IS NULL OR x.PR_UTVERGDEN IN (0, -1))
      AND EXISTS (SELECT 1 FROM REGISTR r WHERE r.ID = x.ID_REG AND r.NDOC IS NULL);
    IF (ROW_COUNT = 0) THEN EXCEPTION E_UTVERGDEN_STATE;
  END
  ELSE IF (P_PR_UTV = 1 OR P_PR_UTV = -1) THEN
  BEGIN
    UPDATE ISXOD x SET x.PR_UTVERGDEN = :P_PR_UTV, x.DAT_UTVERGDEN = CURRENT_DATE
    WHERE x.ID_REG = :P_ID_REG AND x.PR_UTVERGDEN = 0;
    IF (ROW_COUNT = 0) THEN EXCEPTION E_UTVERGDEN_STATE;
  END
  ELSE
    EXCEPTION E_UTVERGDEN_VALUE;
END^

/* What the card may offer employee P_ID_ISPOLN for the document:
   1 - it may be sent for approval (stored, not sent; offered to its author),
   0 - it awaits approval, -1 - it was rejected,
   null - nothing (approved, numbered, not an outgoing document, or the
   employee is not its author). */
CREATE PROCEDURE GET_UTVERGDEN_ISXOD (P_ID_REG INTEGER, P_ID_ISPOLN INTEGER)
RETURNS (PR_UTVERGDEN SMALLINT)
AS
  DECLARE ST SMALLINT;
  DECLARE AUTOR INTEGER;
  DECLARE NDOC INTEGER;
  DECLARE FOUND SMALLINT = 0;
BEGIN
  PR_UTVERGDEN = NULL;
  SELECT x.PR_UTVERGDEN, x.ID_ISPOLN, r.NDOC, 1
    FROM ISXOD x JOIN REGISTR r ON r.ID = x.ID_REG
    WHERE x.ID_REG = :P_ID_REG
    INTO :ST, :AUTOR, :NDOC, :FOUND;
  IF (FOUND = 0 OR NDOC IS NOT NULL) THEN EXIT;
  IF (ST IS NULL) THEN
  BEGIN
    IF (AUTOR IS NULL OR COALESCE(P_ID_ISPOLN, 0) = 0 OR AUTOR = P_ID_ISPOLN) THEN
      PR_UTVERGDEN = 1;
  END
  ELSE IF (ST = 0 OR ST = -1) THEN
    PR_UTVERGDEN = ST;
END^

/* Gives an approved, unnumbered outgoing document the next outgoing number.
   The test and the change are one UPDATE: a stale card or a second
   workstation cannot number the document twice. */
CREATE PROCEDURE REG_ISXOD_DOC (P_ID_REG INTEGER, P_PR_UTV SMALLINT)
RETURNS (P_NDOC INTEGER)
AS
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
BEGIN
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 0 AND ROLE_NAME IS DISTINCT FROM 'SECRETAR') THEN
    EXCEPTION E_ACCESS_DENIED 'Присвоить регистрационный номер исходящему документу может только секретарь.';
  IF (COALESCE(P_PR_UTV, 1) <> 1) THEN EXCEPTION E_UTVERGDEN_VALUE;
  /* Lock the row while it is still unnumbered and approved. */
  UPDATE REGISTR r SET r.NDOC = NULL
  WHERE r.ID = :P_ID_REG AND r.HARDOC = 1 AND r.NDOC IS NULL
    AND EXISTS (SELECT 1 FROM ISXOD x WHERE x.ID_REG = r.ID AND x.PR_UTVERGDEN = 1);
  IF (ROW_COUNT = 0) THEN EXCEPTION E_REG_ISXOD_STATE;
  EXECUTE PROCEDURE TAKE_NDOC (1) RETURNING_VALUES :P_NDOC;
  UPDATE REGISTR SET NDOC = :P_NDOC WHERE ID = :P_ID_REG;
END^

/* ------------------------------------------------------------------ */
/* Acquaintance                                                        */
/* ------------------------------------------------------------------ */

/* Acquaintance of employee P_ID_ISPOLN with the document:
   0 - he still has to confirm (an executor or acquaintance row without a
       date, or he is the resolution author of an incoming document, has
       not confirmed and no resolution is recorded yet),
   1 - he has confirmed, 2 - he is the resolution author and the resolution
   is recorded, null - the document does not concern him. */
CREATE PROCEDURE GET_ACQUAINT_DOC (P_ID_REG INTEGER, P_ID_ISPOLN INTEGER)
RETURNS (ACQUAINT SMALLINT)
AS
  DECLARE AUTHOR INTEGER;
  DECLARE HARDOC SMALLINT;
  DECLARE V_ACQ DATE;
  DECLARE V_RESOL VARCHAR(1024);
BEGIN
  ACQUAINT = NULL;
  IF (P_ID_REG IS NULL OR P_ID_ISPOLN IS NULL) THEN EXIT;
  IF (EXISTS (SELECT 1 FROM ISPOLN_DOC d
               WHERE d.ID_REG = :P_ID_REG AND d.ISPOLN = :P_ID_ISPOLN AND d.DAT_ACQUAINT IS NULL)
      OR EXISTS (SELECT 1 FROM ACQUAINT_DOC a
               WHERE a.ID_REG = :P_ID_REG AND a.ISPOLN = :P_ID_ISPOLN AND a.DAT_ACQUAINT IS NULL)) THEN
  BEGIN
    ACQUAINT = 0;
    EXIT;
  END
  SELECT r.ISPOLN, r.HARDOC, v.DAT_ACQUAINT, v.RESOLUCY
    FROM REGISTR r LEFT JOIN VXOD v ON v.ID_REG = r.ID
    WHERE r.ID = :P_ID_REG
    INTO :AUTHOR, :HARDOC, :V_ACQ, :V_RESOL;
  IF (AUTHOR = P_ID_ISPOLN AND HARDOC = 0) THEN
  BEGIN
    IF (COALESCE(TRIM(V_RESOL), '') <> '') THEN ACQUAINT = 2;
    ELSE IF (V_ACQ IS NULL) THEN ACQUAINT = 0;
    ELSE ACQUAINT = 1;
    EXIT;
  END
  IF (EXISTS (SELECT 1 FROM ISPOLN_DOC d WHERE d.ID_REG = :P_ID_REG AND d.ISPOLN = :P_ID_ISPOLN)
      OR EXISTS (SELECT 1 FROM ACQUAINT_DOC a WHERE a.ID_REG = :P_ID_REG AND a.ISPOLN = :P_ID_ISPOLN)) THEN
    ACQUAINT = 1;
END^

/* Records today as the date on which the employee acquainted himself with
   the document (his executor and acquaintance rows, and the document's own
   date when he is its resolution author). An employee confirms his own
   acquaintance; a secretary or the administrator records anyone's. */
CREATE PROCEDURE SET_ACQUAINT_DOC (P_ID_REG INTEGER, P_ID_ISPOLN INTEGER)
AS
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
BEGIN
  /* Rights */
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 0 AND ROLE_NAME IS DISTINCT FROM 'SECRETAR' AND (ME IS NULL OR P_ID_ISPOLN IS DISTINCT FROM ME)) THEN
    EXCEPTION E_ACCESS_DENIED 'Ознакомление с документом отмечает сам сотрудник, связанный с вашим логином; за другого сотрудника его вносит секретарь.';

  UPDATE ISPOLN_DOC SET DAT_ACQUAINT = CURRENT_DATE
  WHERE ID_REG = :P_ID_REG AND ISPOLN = :P_ID_ISPOLN AND DAT_ACQUAINT IS NULL;
  UPDATE ACQUAINT_DOC SET DAT_ACQUAINT = CURRENT_DATE
  WHERE ID_REG = :P_ID_REG AND ISPOLN = :P_ID_ISPOLN AND DAT_ACQUAINT IS NULL;
  UPDATE VXOD v SET v.DAT_ACQUAINT = CURRENT_DATE
  WHERE v.ID_REG = :P_ID_REG AND v.DAT_ACQUAINT IS NULL
    AND EXISTS (SELECT 1 FROM REGISTR r WHERE r.ID = v.ID_REG AND r.ISPOLN = :P_ID_ISPOLN);
END^

/* ------------------------------------------------------------------ */
/* Control dates                                                       */
/* ------------------------------------------------------------------ */

/* Removal from control and its cancellation: a secretary, a manager or the
   administrator. */
CREATE PROCEDURE CHECK_KONTROL_RIGHTS
AS
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
BEGIN
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 0 AND ROLE_NAME IS DISTINCT FROM 'SECRETAR' AND ROLE_NAME IS DISTINCT FROM 'RESOL') THEN
    EXCEPTION E_ACCESS_DENIED 'Снимать документы с контроля и отменять снятие могут секретарь, руководитель (роль Resol) и администратор.';
END^

/* Removes incoming document ID from its main control; the document must be
   under it. */
CREATE PROCEDURE SN_KONTROL (
    ID            INTEGER,
    XOD_ISPOLN    VARCHAR(50),
    SVAZ_DOC      INTEGER,
    DAT_SN_KONTR  DATE,
    N_NMK         VARCHAR(50))
AS
BEGIN
  EXECUTE PROCEDURE CHECK_KONTROL_RIGHTS;
  IF (NOT EXISTS (SELECT 1 FROM VXOD v WHERE v.ID_REG = :ID)) THEN EXCEPTION E_DOC_NOT_FOUND;
  UPDATE VXOD SET
    DAT_SN_KONTR = COALESCE(:DAT_SN_KONTR, CURRENT_DATE),
    PRIZN_ISP = 1,
    XOD_ISPOLN = COALESCE(:XOD_ISPOLN, XOD_ISPOLN),
    SVAZ_DOC = COALESCE(:SVAZ_DOC, SVAZ_DOC),
    N_NMK = COALESCE(:N_NMK, N_NMK)
  WHERE ID_REG = :ID AND DAT_ISPOLN IS NOT NULL AND DAT_SN_KONTR IS NULL;
  IF (ROW_COUNT = 0) THEN EXCEPTION E_KONTROL_NOT_FOUND;
END^

/* Removes incoming document ID from its open additional control of date
   DAT_ISPOLN (the earliest such row when there are several). */
CREATE PROCEDURE SN_DOP_KONTROL (
    ID              INTEGER,
    DAT_ISPOLN      DATE,
    XOD_ISPOLN      VARCHAR(50),
    SVAZ_DOC        INTEGER,
    DAT_SN_KONTROL  DATE,
    N_NMK           VARCHAR(50))
AS
  DECLARE K_ID INTEGER;
BEGIN
  EXECUTE PROCEDURE CHECK_KONTROL_RIGHTS;
  SELECT MIN(k.ID) FROM KONTROL k
    WHERE k.ID_REG = :ID AND k.DAT_KONTROL = :DAT_ISPOLN AND k.DAT_SN_KONTROL IS NULL
    INTO :K_ID;
  IF (K_ID IS NULL) THEN EXCEPTION E_KONTROL_NOT_FOUND;
  UPDATE KONTROL SET
    DAT_SN_KONTROL = COALESCE(:DAT_SN_KONTROL, CURRENT_DATE),
    XOD_ISPOLN = COALESCE(:XOD_ISPOLN, XOD_ISPOLN),
    SVAZ_DOC = COALESCE(:SVAZ_DOC, SVAZ_DOC),
    N_NMK = COALESCE(:N_NMK, N_NMK)
  WHERE ID = :K_ID AND DAT_SN_KONTROL IS NULL;
  IF (ROW_COUNT = 0) THEN EXCEPTION E_KONTROL_NOT_FOUND;
END^

/* Cancels the removal from main control: the document is under control
   again; the course of execution text is kept. */
CREATE PROCEDURE UN_SN_KONTROL (P_ID INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE CHECK_KONTROL_RIGHTS;
  IF (NOT EXISTS (SELECT 1 FROM VXOD v WHERE v.ID_REG = :P_ID)) THEN EXCEPTION E_DOC_NOT_FOUND;
  UPDATE VXOD SET DAT_SN_KONTR = NULL, PRIZN_ISP = 0, SVAZ_DOC = NULL, N_NMK = NULL
  WHERE ID_REG = :P_ID AND DAT_SN_KONTR IS NOT NULL;
  IF (ROW_COUNT = 0) THEN EXCEPTION E_KONTROL_NOT_REMOVED;
END^

/* Cancels the removal from the additional control of date P_DAT_KONTROL. */
CREATE PROCEDURE UN_SN_DOP_KONTROL (P_ID INTEGER, P_DAT_KONTROL DATE)
AS
BEGIN
  EXECUTE PROCEDURE CHECK_KONTROL_RIGHTS;
  UPDATE KONTROL SET DAT_SN_KONTROL = NULL, SVAZ_DOC = NULL, N_NMK = NULL
  WHERE ID_REG = :P_ID AND DAT_KONTROL = :P_DAT_KONTROL AND DAT_SN_KONTROL IS NOT NULL;
END^

/* The incoming document's key when it has an open control (main or
   additional), otherwise null. */
CREATE PROCEDURE WHEN_SN_KONTR (P_ID_DOC INTEGER)
RETURNS (P_ID_REG INTEGER)
AS
BEGIN
  P_ID_REG = NULL;
  IF (EXISTS (SELECT 1 FROM VXOD v
               WHERE v.ID_REG = :P_ID_DOC AND v.DAT_ISPOLN IS NOT NULL AND v.DAT_SN_KONTR IS NULL)
      OR EXISTS (SELECT 1 FROM KONTROL k
               WHERE k.ID_REG = :P_ID_DOC AND k.DAT_KONTROL IS NOT NULL AND k.DAT_SN_KONTROL IS NULL)) THEN
    P_ID_REG = P_ID_DOC;
END^

/* Additional control dates: CHECK_DOC_DETAIL_RIGHTS. */
CREATE PROCEDURE ADD_KONTROL (ID_REG INTEGER, DAT_KONTROL DATE, DAT_SN_KONTR DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:ID_REG);

  INSERT INTO KONTROL (ID, ID_REG, DAT_KONTROL, DAT_SN_KONTROL)
  VALUES (GEN_ID(GEN_KONTROL_ID, 1), :ID_REG, :DAT_KONTROL, :DAT_SN_KONTR);
END^

CREATE PROCEDURE DELETE_KONTROL (ID INTEGER)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT k.ID_REG FROM KONTROL k WHERE k.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  DELETE FROM KONTROL WHERE ID = :ID;
END^

/* ------------------------------------------------------------------ */
/* Registration counters                                               */
/* ------------------------------------------------------------------ */

/* The counter is the last number issued; the next registration gets the
   counter plus one. Reading and setting work in a read-only transaction. */
CREATE PROCEDURE CURENT_NDOC_VXOD
RETURNS (P_NDOC INTEGER)
AS
BEGIN
  P_NDOC = GEN_ID(GEN_NDOC_VXOD, 0);
END^

CREATE PROCEDURE CURENT_NDOC_ISXOD
RETURNS (P_NDOC INTEGER)
AS
BEGIN
  P_NDOC = GEN_ID(GEN_NDOC_ISXOD, 0);
END^

/* Sets the counter: the next registration gets P_CUR_REG_NOM + 1 (SET_NDOC). */
CREATE PROCEDURE EDIT_CURENT_NDOC_VXOD (P_CUR_REG_NOM INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE SET_NDOC (0, :P_CUR_REG_NOM);
END^

CREATE PROCEDURE EDIT_CURENT_NDOC_ISXOD (P_CUR_REG_NOM INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE SET_NDOC (1, :P_CUR_REG_NOM);
END^

/* The highest registration number among the registered documents of the
   kind (0 when there is none). */
CREATE PROCEDURE CURENT_REGNOM_VXOD
RETURNS (PMAX_NOM INTEGER)
AS
BEGIN
  SELECT MAX(r.NDOC) FROM REGISTR r WHERE r.HARDOC = 0 INTO :PMAX_NOM;
  PMAX_NOM = COALESCE(PMAX_NOM, 0);
END^

CREATE PROCEDURE CURENT_REGNOM_ISXOD
RETURNS (PMAX_NOM INTEGER)
AS
BEGIN
  SELECT MAX(r.NDOC) FROM REGISTR r WHERE r.HARDOC = 1 INTO :PMAX_NOM;
  PMAX_NOM = COALESCE(PMAX_NOM, 0);
END^

/* ------------------------------------------------------------------ */
/* Detail rows of a document                                           */
/* ------------------------------------------------------------------ */

/* Executors and employees to acquaint: CHECK_DOC_DETAIL_RIGHTS. */
CREATE PROCEDURE ADD_ISPOLN_DOC (ID_REG INTEGER, ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, DAT_POLUCH DATE)
AS
  DECLARE PODR INTEGER;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:ID_REG);

  PODR = ID_PODRAZDELEN;
  IF (PODR IS NULL AND ISPOLN IS NOT NULL) THEN
    SELECT i.ID_PODRAZDELEN FROM SP_ISPOLN i WHERE i.ID = :ISPOLN INTO :PODR;
  INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH)
  VALUES (GEN_ID(GEN_ISPOLN_DOC_ID, 1), :ID_REG, :ISPOLN, :PODR, :DAT_POLUCH);
END^

/* Without a department the row keeps its own, unless the employee changes:
   then it takes the new employee's current department. The acquaintance
   date stays with the row. */
CREATE PROCEDURE EDIT_ISPOLN_DOC (ID INTEGER, ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, DAT_POLUCH DATE)
AS
  DECLARE OLD_ISPOLN INTEGER;
  DECLARE PODR INTEGER;
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT d.ID_REG FROM ISPOLN_DOC d WHERE d.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  PODR = ID_PODRAZDELEN;
  IF (PODR IS NULL) THEN
  BEGIN
    SELECT d.ISPOLN, d.ID_PODRAZDELEN FROM ISPOLN_DOC d WHERE d.ID = :ID INTO :OLD_ISPOLN, :PODR;
    IF (OLD_ISPOLN IS DISTINCT FROM ISPOLN) THEN
    BEGIN
      PODR = NULL;
      SELECT i.ID_PODRAZDELEN FROM SP_ISPOLN i WHERE i.ID = :ISPOLN INTO :PODR;
    END
  END
  UPDATE ISPOLN_DOC SET ISPOLN = :ISPOLN, ID_PODRAZDELEN = :PODR, DAT_POLUCH = :DAT_POLUCH
  WHERE ID = :ID;
END^

CREATE PROCEDURE DELETE_ISPOLN_DOC (ID INTEGER)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT d.ID_REG FROM ISPOLN_DOC d WHERE d.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  DELETE FROM ISPOLN_DOC WHERE ID = :ID;
END^

CREATE PROCEDURE ADD_ACQUAINT_DOC (ID_REG INTEGER, ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, DAT_POLUCH DATE)
AS
  DECLARE PODR INTEGER;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:ID_REG);

  PODR = ID_PODRAZDELEN;
  IF (PODR IS NULL AND ISPOLN IS NOT NULL) THEN
    SELECT i.ID_PODRAZDELEN FROM SP_ISPOLN i WHERE i.ID = :ISPOLN INTO :PODR;
  INSERT INTO ACQUAINT_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH)
  VALUES (GEN_ID(GEN_ACQUAINT_DOC_ID, 1), :ID_REG, :ISPOLN, :PODR, :DAT_POLUCH);
END^

/* Same department rule as EDIT_ISPOLN_DOC. */
CREATE PROCEDURE EDIT_ACQUAINT_DOC (ID INTEGER, ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, DAT_POLUCH DATE)
AS
  DECLARE OLD_ISPOLN INTEGER;
  DECLARE PODR INTEGER;
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT a.ID_REG FROM ACQUAINT_DOC a WHERE a.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  PODR = ID_PODRAZDELEN;
  IF (PODR IS NULL) THEN
  BEGIN
    SELECT a.ISPOLN, a.ID_PODRAZDELEN FROM ACQUAINT_DOC a WHERE a.ID = :ID INTO :OLD_ISPOLN, :PODR;
    IF (OLD_ISPOLN IS DISTINCT FROM ISPOLN) THEN
    BEGIN
      PODR = NULL;
      SELECT i.ID_PODRAZDELEN FROM SP_ISPOLN i WHERE i.ID = :ISPOLN INTO :PODR;
    END
  END
  UPDATE ACQUAINT_DOC SET ISPOLN = :ISPOLN, ID_PODRAZDELEN = :PODR, DAT_POLUCH = :DAT_POLUCH
  WHERE ID = :ID;
END^

CREATE PROCEDURE DELETE_ACQUAINT_DOC (ID INTEGER)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT a.ID_REG FROM ACQUAINT_DOC a WHERE a.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  DELETE FROM ACQUAINT_DOC WHERE ID = :ID;
END^

/* The movement log: written by a secretary, a manager (RESOL: laying a
   resolution, removing from control) or the administrator; an entry is
   removed by a secretary or the administrator. */
CREATE PROCEDURE ADD_MOVE_VXOD (ID_VXOD INTEGER, ID_ST_DOC INTEGER, ID_SP_ISPOLN INTEGER, DAT_PER DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR,RESOL',
    'Сведения о движении документа вносят секретарь и руководитель (роль Resol).');

  INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
  VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VXOD, :ID_ST_DOC, :ID_SP_ISPOLN, :DAT_PER);
END^

CREATE PROCEDURE DELETE_MOVE_VXOD (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR',
    'Удалять сведения о движении документа может секретарь или администратор.');

  DELETE FROM MOVE_VXOD WHERE ID = :ID;
END^

CREATE PROCEDURE ADD_MARK (ID_REG INTEGER, ID_MARK INTEGER, SUMM NUMERIC(18,2), KOL SMALLINT)
AS
BEGIN
  INSERT INTO MARK (ID, ID_REG, ID_MARK, SUMM, KOL)
  VALUES (GEN_ID(GEN_MARK_ID, 1), :ID_REG, :ID_MARK, :SUMM, :KOL);
END^

CREATE PROCEDURE ADD_FILE_DOC (
    ID_REG    INTEGER,
    ICONFILE  BLOB SUB_TYPE 0,
    NAME      VARCHAR(80),
    "FILE"    BLOB SUB_TYPE 0)
AS
BEGIN
  INSERT INTO FILE_DOC (ID, ID_REG, ICONFILE, NAME, "FILE")
  VALUES (GEN_ID(GEN_FILE_DOC_ID, 1), :ID_REG, :ICONFILE, :NAME, :"FILE");
END^

/* The text recognised in an electronic copy, written by the program after
   the copy is stored. */
CREATE PROCEDURE SET_FILE_DOC_TEXT (ID INTEGER, COPY_TEXT BLOB SUB_TYPE TEXT CHARACTER SET UTF8)
AS
BEGIN
  UPDATE FILE_DOC SET COPY_TEXT = :COPY_TEXT WHERE ID = :ID;
END^

/* A letter registered from e-mail: its key is kept with the new document.
   A letter registered before is refused with the number it got. Those who
   register incoming documents (ADDVXOD) register letters. */
CREATE PROCEDURE ADD_MAIL_DOC (ID_REG INTEGER, MESSAGE_ID VARCHAR(250))
AS
  DECLARE NDOC INTEGER;
  DECLARE FOUND SMALLINT = 0;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR',
    'Регистрирует письма секретарь (или администратор).');

  FOR SELECT r.NDOC FROM MAIL_DOC m JOIN REGISTR r ON r.ID = m.ID_REG
      WHERE m.MESSAGE_ID = :MESSAGE_ID
      INTO :NDOC
  DO
    FOUND = 1;
  IF (FOUND = 1) THEN
    EXCEPTION E_MAIL_REGISTERED 'Письмо уже зарегистрировано: рег. № ' || COALESCE(NDOC, '') || '.';
  INSERT INTO MAIL_DOC (ID, ID_REG, MESSAGE_ID) VALUES (GEN_ID(GEN_MAIL_DOC_ID, 1), :ID_REG, :MESSAGE_ID);
END^

/* Keeps an e-mail address with an addressee; an address kept with another
   addressee moves to this one (the clerk's latest choice holds). The
   addresses belong to the book of addressees: a secretary or the
   administrator, as for the book. */
CREATE PROCEDURE SET_ADRESAT_EMAIL (ID_ADRESAT INTEGER, EMAIL VARCHAR(250))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE OR INSERT INTO SP_ADRESAT_EMAIL (ID_ADRESAT, EMAIL)
  VALUES (:ID_ADRESAT, LOWER(TRIM(:EMAIL)))
  MATCHING (EMAIL);
END^

/* Removing an electronic copy: a secretary or the administrator. */
CREATE PROCEDURE DELETE_FILE_DOC (ID INTEGER)
AS
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
BEGIN
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 0 AND ROLE_NAME IS DISTINCT FROM 'SECRETAR') THEN
    EXCEPTION E_ACCESS_DENIED 'Удалять электронные копии документов может только секретарь или администратор.';
  DELETE FROM FILE_DOC WHERE ID = :ID;
END^

/* Further addressees are part of the outgoing document's content
   (CHECK_ISXOD_CHANGE). */
CREATE PROCEDURE ADD_ISXOD_DOP_ADRESS (ID_REG INTEGER, ADRESAT VARCHAR(256))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_ISXOD_CHANGE (:ID_REG, 2);

  INSERT INTO ISXOD_DOP_ADRESS (ID, ID_REG, ADRESAT)
  VALUES (GEN_ID(GEN_ISXOD_DOP_ADRESS_ID, 1), :ID_REG, :ADRESAT);
END^

CREATE PROCEDURE EDIT_ISXOD_DOP_ADRESS (ID INTEGER, ID_REG INTEGER, ADRESAT VARCHAR(256))
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights: the document the row belongs to, and the one it moves to. */
  SELECT a.ID_REG FROM ISXOD_DOP_ADRESS a WHERE a.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_ISXOD_CHANGE (:DOC, 2);
  IF (ID_REG IS NOT NULL AND ID_REG IS DISTINCT FROM DOC) THEN
    EXECUTE PROCEDURE CHECK_ISXOD_CHANGE (:ID_REG, 2);

  UPDATE ISXOD_DOP_ADRESS SET ID_REG = COALESCE(:ID_REG, ID_REG), ADRESAT = :ADRESAT
  WHERE ID = :ID;
END^

CREATE PROCEDURE DELETE_ISXOD_DOP_ADRESS (ID INTEGER)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT a.ID_REG FROM ISXOD_DOP_ADRESS a WHERE a.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_ISXOD_CHANGE (:DOC, 2);

  DELETE FROM ISXOD_DOP_ADRESS WHERE ID = :ID;
END^

/* Resolutions: CHECK_DOC_DETAIL_RIGHTS of the incoming document. */
CREATE PROCEDURE ADD_RESOLUCY_HISTORY (ID_VXOD INTEGER, ID_ISPOLN INTEGER, NAIM VARCHAR(1024), DAT_RESOLUCY DATE)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT v.ID_REG FROM VXOD v WHERE v.ID = :ID_VXOD INTO :DOC;
  EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  INSERT INTO RESOLUCY_HISTORY (ID, ID_VXOD, ID_ISPOLN, NAIM, DAT_RESOLUCY)
  VALUES (GEN_ID(GEN_RESOLUCY_HISTORY_ID, 1), :ID_VXOD, :ID_ISPOLN, :NAIM,
          COALESCE(:DAT_RESOLUCY, CURRENT_DATE));
END^

CREATE PROCEDURE EDIT_RESOLUCY_HISTORY (ID INTEGER, ID_ISPOLN INTEGER, NAIM VARCHAR(1024), DAT_RESOLUCY DATE)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT v.ID_REG FROM RESOLUCY_HISTORY h JOIN VXOD v ON v.ID = h.ID_VXOD WHERE h.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  UPDATE RESOLUCY_HISTORY SET ID_ISPOLN = :ID_ISPOLN, NAIM = :NAIM,
    DAT_RESOLUCY = COALESCE(:DAT_RESOLUCY, CURRENT_DATE)
  WHERE ID = :ID;
END^

CREATE PROCEDURE DELETE_RESOLUCY_HISTORY (ID INTEGER)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT v.ID_REG FROM RESOLUCY_HISTORY h JOIN VXOD v ON v.ID = h.ID_VXOD WHERE h.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  DELETE FROM RESOLUCY_HISTORY WHERE ID = :ID;
END^

/* ------------------------------------------------------------------ */
/* Employees                                                           */
/* ------------------------------------------------------------------ */

/* A new employee; his first department and position open his history. */
CREATE PROCEDURE ADD_SP_ISPOLN (
    FAM             VARCHAR(40),
    NAME            VARCHAR(40),
    OTCH            VARCHAR(40),
    D_ROGDEN        DATE,
    ID_DOLGNOST     INTEGER,
    ID_PODRAZDELEN  INTEGER,
    ID_SP_ADRESAT   INTEGER,
    D_NAZNACH       DATE,
    D_SNAT          DATE,
    D_NACH          DATE,
    D_UVOLNEN       DATE)
AS
  DECLARE NEW_ID INTEGER;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  NEW_ID = GEN_ID(GEN_SP_ISPOLN_ID, 1);
  INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, D_ROGDEN, ID_DOLGNOST, ID_PODRAZDELEN,
                         ID_SP_ADRESAT, D_NAZNACH, D_SNAT, D_NACH, D_UVOLNEN)
  VALUES (:NEW_ID, :FAM, :NAME, :OTCH, :D_ROGDEN, :ID_DOLGNOST, :ID_PODRAZDELEN,
          :ID_SP_ADRESAT, :D_NAZNACH, :D_SNAT, :D_NACH, :D_UVOLNEN);
  IF (ID_PODRAZDELEN IS NOT NULL OR ID_DOLGNOST IS NOT NULL) THEN
    INSERT INTO ISPOLN_PODR_HISTORY (ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST, D_NACH, D_OKONCH)
    VALUES (GEN_ID(GEN_ISPOLN_PODR_HISTORY_ID, 1), :NEW_ID, :ID_PODRAZDELEN, :ID_DOLGNOST,
            COALESCE(:D_NAZNACH, :D_NACH, CURRENT_DATE), :D_SNAT);
END^

/* Changes an employee. A new department or position closes the open
   history row and opens a new one; a removal date closes the open row. */
CREATE PROCEDURE EDIT_SP_ISPOLN (
    ID              INTEGER,
    FAM             VARCHAR(40),
    NAME            VARCHAR(40),
    OTCH            VARCHAR(40),
    D_ROGDEN        DATE,
    ID_DOLGNOST     INTEGER,
    ID_PODRAZDELEN  INTEGER,
    ID_SP_ADRESAT   INTEGER,
    D_NAZNACH       DATE,
    D_SNAT          DATE,
    D_NACH          DATE,
    D_UVOLNEN       DATE)
AS
  DECLARE OLD_PODR INTEGER;
  DECLARE OLD_DOLG INTEGER;
  DECLARE FOUND SMALLINT = 0;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  SELECT i.ID_PODRAZDELEN, i.ID_DOLGNOST, 1 FROM SP_ISPOLN i WHERE i.ID = :ID
    INTO :OLD_PODR, :OLD_DOLG, :FOUND;
  IF (FOUND = 0) THEN EXCEPTION E_ROW_NOT_FOUND;

  UPDATE SP_ISPOLN SET
    FAM = :FAM, NAME = :NAME, OTCH = :OTCH, D_ROGDEN = :D_ROGDEN,
    ID_DOLGNOST = :ID_DOLGNOST, ID_PODRAZDELEN = :ID_PODRAZDELEN,
    ID_SP_ADRESAT = :ID_SP_ADRESAT, D_NAZNACH = :D_NAZNACH, D_SNAT = :D_SNAT,
    D_NACH = :D_NACH, D_UVOLNEN = :D_UVOLNEN
  WHERE ID = :ID;

  IF (OLD_PODR IS DISTINCT FROM ID_PODRAZDELEN OR OLD_DOLG IS DISTINCT FROM ID_DOLGNOST) THEN
  BEGIN
    UPDATE ISPOLN_PODR_HISTORY SET D_OKONCH = COALESCE(:D_NAZNACH, CURRENT_DATE)
    WHERE ID_ISPOLN = :ID AND D_OKONCH IS NULL;
    IF (ID_PODRAZDELEN IS NOT NULL OR ID_DOLGNOST IS NOT NULL) THEN
      INSERT INTO ISPOLN_PODR_HISTORY (ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST, D_NACH, D_OKONCH)
      VALUES (GEN_ID(GEN_ISPOLN_PODR_HISTORY_ID, 1), :ID, :ID_PODRAZDELEN, :ID_DOLGNOST,
              COALESCE(:D_NAZNACH, CURRENT_DATE), :D_SNAT);
  END
  ELSE IF (D_SNAT IS NOT NULL) THEN
    UPDATE ISPOLN_PODR_HISTORY SET D_OKONCH = :D_SNAT
    WHERE ID_ISPOLN = :ID AND D_OKONCH IS NULL;
END^

CREATE PROCEDURE ADD_ISPOLN_PODR_HISTORY (
    ID_ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, ID_DOLGNOST INTEGER, D_NACH DATE, D_OKONCH DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO ISPOLN_PODR_HISTORY (ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST, D_NACH, D_OKONCH)
  VALUES (GEN_ID(GEN_ISPOLN_PODR_HISTORY_ID, 1), :ID_ISPOLN, :ID_PODRAZDELEN, :ID_DOLGNOST,
          :D_NACH, :D_OKONCH);
END^

CREATE PROCEDURE EDIT_ISPOLN_PODR_HISTORY (
    ID INTEGER, ID_PODRAZDELEN INTEGER, ID_DOLGNOST INTEGER, D_NACH DATE, D_OKONCH DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE ISPOLN_PODR_HISTORY SET ID_PODRAZDELEN = :ID_PODRAZDELEN, ID_DOLGNOST = :ID_DOLGNOST,
    D_NACH = :D_NACH, D_OKONCH = :D_OKONCH
  WHERE ID = :ID;
END^

CREATE PROCEDURE DELETE_ISPOLN_PODR_HISTORY (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  DELETE FROM ISPOLN_PODR_HISTORY WHERE ID = :ID;
END^

/* An employee who is named by a document, its details, the movement log,
   the organisation tree or a register, or who is linked to a database user,
   is not deleted (his history goes with him). */
CREATE PROCEDURE DELETE_SP_ISPOLN (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM REGISTR r WHERE r.ISPOLN = :ID)
      OR EXISTS (SELECT 1 FROM ISXOD x WHERE x.ID_ISPOLN = :ID)
      OR EXISTS (SELECT 1 FROM ISPOLN_DOC d WHERE d.ISPOLN = :ID)
      OR EXISTS (SELECT 1 FROM ACQUAINT_DOC a WHERE a.ISPOLN = :ID)
      OR EXISTS (SELECT 1 FROM MOVE_VXOD m WHERE m.ID_SP_ISPOLN = :ID)
      OR EXISTS (SELECT 1 FROM RESOLUCY_HISTORY h WHERE h.ID_ISPOLN = :ID)
      OR EXISTS (SELECT 1 FROM STRUCTURA s WHERE s.STATE = 1 AND s.ID_ITEM = :ID)
      OR EXISTS (SELECT 1 FROM PRN_POLUCH p WHERE p.ID_ISPOLN = :ID)
      OR EXISTS (SELECT 1 FROM SP_ISPOLN i WHERE i.ID = :ID AND i.USER_NAME IS NOT NULL)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_ISPOLN WHERE ID = :ID;
END^

/* The employee linked to a database user (names compared without regard
   to case); both outputs null when there is none. */
CREATE PROCEDURE GET_USER_ISPOLN (P_USER_NAME VARCHAR(63))
RETURNS (P_ID INTEGER, P_FAM VARCHAR(130))
AS
BEGIN
  P_ID = NULL;
  P_FAM = NULL;
  IF (COALESCE(TRIM(P_USER_NAME), '') = '') THEN EXIT;
  SELECT FIRST 1 i.ID, i.FIO FROM SP_ISPOLN i
    WHERE UPPER(i.USER_NAME) = UPPER(TRIM(:P_USER_NAME))
    ORDER BY i.ID
    INTO :P_ID, :P_FAM;
END^

/* Links the employee P_ID to a database user; an empty or null name
   removes the link. Only the administrator. A user is linked to one employee
   at most and an employee to one user: a link that would take a user from
   another employee, or give an employee a second user, is refused (remove
   the old link first). */
CREATE PROCEDURE SET_USER_ISPOLN (P_ID INTEGER, P_USER_NAME VARCHAR(63))
AS
  DECLARE U VARCHAR(63);
  DECLARE IS_ADMIN SMALLINT;
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE ME INTEGER;
  DECLARE HOLDER INTEGER;
  DECLARE CURRENT_LINK VARCHAR(63);
  DECLARE FOUND SMALLINT = 0;
BEGIN
  /* Rights */
  SELECT IS_ADMIN, ROLE_NAME, ID_ISPOLN FROM GET_CALLER INTO :IS_ADMIN, :ROLE_NAME, :ME;
  IF (IS_ADMIN = 0) THEN
    EXCEPTION E_ACCESS_DENIED 'Связывать пользователей БД с сотрудниками может только администратор.';

  U = NULLIF(TRIM(P_USER_NAME), '');
  SELECT i.USER_NAME, 1 FROM SP_ISPOLN i WHERE i.ID = :P_ID INTO :CURRENT_LINK, :FOUND;
  IF (FOUND = 0) THEN EXCEPTION E_ROW_NOT_FOUND;
  IF (U IS NOT NULL) THEN
  BEGIN
    SELECT FIRST 1 i.ID FROM SP_ISPOLN i
      WHERE UPPER(i.USER_NAME) = UPPER(:U) AND i.ID <> :P_ID
      INTO :HOLDER;
    IF (HOLDER IS NOT NULL) THEN
      EXCEPTION E_USER_LINKED 'Пользователь БД ' || U || ' уже связан с другим сотрудником. Сначала удалите ту связь.';
    IF (NULLIF(TRIM(CURRENT_LINK), '') IS NOT NULL AND UPPER(TRIM(CURRENT_LINK)) <> UPPER(U)) THEN
      EXCEPTION E_USER_LINKED 'Сотрудник уже связан с пользователем БД ' || TRIM(CURRENT_LINK) || '. Сначала удалите ту связь.';
  END
  UPDATE SP_ISPOLN SET USER_NAME = :U WHERE ID = :P_ID;
END^

/* ------------------------------------------------------------------ */
/* Simple reference books                                              */
/* ------------------------------------------------------------------ */

CREATE PROCEDURE ADD_VID_DOC (NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), :NAIM);
END^

CREATE PROCEDURE EDIT_VID_DOC (ID INTEGER, NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE VID_DOC SET NAIM = :NAIM WHERE ID = :ID;
END^

/* A document kind still named by a document is not deleted. */
CREATE PROCEDURE DELETE_VID_DOC (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM REGISTR r WHERE r.VID_DOC = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM VID_DOC WHERE ID = :ID;
END^

CREATE PROCEDURE ADD_VID_POST (NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), :NAIM);
END^

CREATE PROCEDURE EDIT_VID_POST (ID INTEGER, NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE VID_POST SET NAIM = :NAIM WHERE ID = :ID;
END^

/* A correspondence kind still named by a document is not deleted. */
CREATE PROCEDURE DELETE_VID_POST (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM REGISTR r WHERE r.VID_POST = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM VID_POST WHERE ID = :ID;
END^

CREATE PROCEDURE ADD_PODRAZDELEN (NAIM VARCHAR(80))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (GEN_ID(GEN_SP_PODRAZDELEN_ID, 1), :NAIM);
END^

CREATE PROCEDURE EDIT_PODRAZDELEN (ID INTEGER, NAIM VARCHAR(80))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE SP_PODRAZDELEN SET NAIM = :NAIM WHERE ID = :ID;
END^

/* A department still named by employees, their history, the nomenclature
   or the organisation tree is not deleted. */
CREATE PROCEDURE DELETE_PODRAZDELEN (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM SP_ISPOLN i WHERE i.ID_PODRAZDELEN = :ID)
      OR EXISTS (SELECT 1 FROM ISPOLN_PODR_HISTORY h WHERE h.ID_PODRAZDELEN = :ID)
      OR EXISTS (SELECT 1 FROM SP_NOMENKLATURE n WHERE n.ID_SP_PODRAZDELEN = :ID)
      OR EXISTS (SELECT 1 FROM STRUCTURA s WHERE s.STATE = 0 AND s.ID_ITEM = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_PODRAZDELEN WHERE ID = :ID;
END^

CREATE PROCEDURE ADD_SP_RESOL (NAIM VARCHAR(1024))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR,RESOL',
    'Справочник резолюций изменяют секретарь, руководитель (роль Resol) и администратор.');

  INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), :NAIM);
END^

CREATE PROCEDURE EDIT_SP_RESOL (ID INTEGER, NAIM VARCHAR(1024))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR,RESOL',
    'Справочник резолюций изменяют секретарь, руководитель (роль Resol) и администратор.');

  UPDATE SP_RESOL SET NAIM = :NAIM WHERE ID = :ID;
END^

CREATE PROCEDURE DELETE_SP_RESOL (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR,RESOL',
    'Справочник резолюций изменяют секретарь, руководитель (роль Resol) и администратор.');

  DELETE FROM SP_RESOL WHERE ID = :ID;
END^

CREATE PROCEDURE ADD_SP_DOLGNOST (NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), :NAIM);
END^

CREATE PROCEDURE EDIT_SP_DOLGNOST (ID INTEGER, NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE SP_DOLGNOST SET NAIM = :NAIM WHERE ID = :ID;
END^

/* A position still held by an employee or named in a history row is not
   deleted. */
CREATE PROCEDURE DELETE_SP_DOLGNOST (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM SP_ISPOLN i WHERE i.ID_DOLGNOST = :ID)
      OR EXISTS (SELECT 1 FROM ISPOLN_PODR_HISTORY h WHERE h.ID_DOLGNOST = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_DOLGNOST WHERE ID = :ID;
END^

CREATE PROCEDURE ADD_SP_MARK (NAIM VARCHAR(30), SUMM NUMERIC(18,2), KOL SMALLINT, OTMET SMALLINT)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET)
  VALUES (GEN_ID(GEN_SP_MARK_ID, 1), :NAIM, :SUMM, :KOL, :OTMET);
END^

CREATE PROCEDURE EDIT_SP_MARK (ID INTEGER, NAIM VARCHAR(30), SUMM NUMERIC(18,2))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE SP_MARK SET NAIM = :NAIM, SUMM = :SUMM WHERE ID = :ID;
END^

/* A stamp kind still put on a document is not deleted. */
CREATE PROCEDURE DELETE_SP_MARK (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM MARK m WHERE m.ID_MARK = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_MARK WHERE ID = :ID;
END^

/* Addressees: the short name is the start of the full name. */
CREATE PROCEDURE ADD_SP_ADRESAT (ADR VARCHAR(256), ADRESS VARCHAR(250))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_ADRESAT (ID, ADR, ADR_SMALL, ADRESS)
  VALUES (GEN_ID(GEN_SP_ADRESAT_ID, 1), :ADR, SUBSTRING(TRIM(:ADR) FROM 1 FOR 100), :ADRESS);
END^

CREATE PROCEDURE EDIT_SP_ADRESAT (ID INTEGER, ADR VARCHAR(256), ADRESS VARCHAR(250))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE SP_ADRESAT SET ADR = :ADR, ADR_SMALL = SUBSTRING(TRIM(:ADR) FROM 1 FOR 100), ADRESS = :ADRESS
  WHERE ID = :ID;
END^

/* An addressee still named as an employee's organisation or as the
   enterprise of the organisation tree is not deleted (documents keep their
   addressee as text). */
CREATE PROCEDURE DELETE_SP_ADRESAT (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM SP_ISPOLN i WHERE i.ID_SP_ADRESAT = :ID)
      OR EXISTS (SELECT 1 FROM STRUCTURA s WHERE s.STATE = -1 AND s.ID_ITEM = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_ADRESAT WHERE ID = :ID;
END^

/* ------------------------------------------------------------------ */
/* Nomenclature of cases                                               */
/* ------------------------------------------------------------------ */

/* A department's number in the nomenclature of cases is never empty. */
CREATE PROCEDURE ADD_SP_NOMENKLATURE (ID_SP_PODRAZDELEN INTEGER, NOM VARCHAR(20), D1 DATE, D2 DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (COALESCE(TRIM(NOM), '') = '') THEN EXCEPTION E_NOMENKLATURE_NOM;
  INSERT INTO SP_NOMENKLATURE (ID, ID_SP_PODRAZDELEN, NOM, D1, D2)
  VALUES (GEN_ID(GEN_SP_NOMENKLATURE_ID, 1), :ID_SP_PODRAZDELEN, :NOM, :D1, :D2);
END^

CREATE PROCEDURE EDIT_SP_NOMENKLATURE (ID INTEGER, ID_SP_PODRAZDELEN INTEGER, NOM VARCHAR(20), D1 DATE, D2 DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (COALESCE(TRIM(NOM), '') = '') THEN EXCEPTION E_NOMENKLATURE_NOM;
  UPDATE SP_NOMENKLATURE SET ID_SP_PODRAZDELEN = :ID_SP_PODRAZDELEN, NOM = :NOM, D1 = :D1, D2 = :D2
  WHERE ID = :ID;
END^

/* A number that still has case files or a node in the tree is not deleted. */
CREATE PROCEDURE DELETE_SP_NOMENKLATURE (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM SP_DELO d WHERE d.ID_SP_NOMENKLATURE = :ID)
      OR EXISTS (SELECT 1 FROM NOMENKLATURE n WHERE n.STATE = 0 AND n.ID_ITEM = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_NOMENKLATURE WHERE ID = :ID;
END^

CREATE PROCEDURE ADD_SP_DELO (ID_SP_NOMENKLATURE INTEGER, NOM VARCHAR(20), NAIM VARCHAR(250), D1 DATE, D2 DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM, D1, D2)
  VALUES (GEN_ID(GEN_SP_DELO_ID, 1), :ID_SP_NOMENKLATURE, :NOM, :NAIM, :D1, :D2);
END^

CREATE PROCEDURE EDIT_SP_DELO (ID INTEGER, ID_SP_NOMENKLATURE INTEGER, NOM VARCHAR(20), NAIM VARCHAR(250), D1 DATE, D2 DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE SP_DELO SET ID_SP_NOMENKLATURE = :ID_SP_NOMENKLATURE, NOM = :NOM, NAIM = :NAIM,
    D1 = :D1, D2 = :D2
  WHERE ID = :ID;
END^

/* A case file that still has a node in the tree is not deleted. */
CREATE PROCEDURE DELETE_SP_DELO (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM NOMENKLATURE n WHERE n.STATE = 1 AND n.ID_ITEM = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_DELO WHERE ID = :ID;
END^

/* ------------------------------------------------------------------ */
/* Trees: organisation structure and nomenclature                      */
/* ------------------------------------------------------------------ */

/* ID_SP_STRUCTURA tells the kind of node; without one the node's STATE
   is stored. */
CREATE PROCEDURE ADD_STRUCTURA (
    ID_PARENT INTEGER, ID_ITEM INTEGER, STATE SMALLINT, IMAGE INTEGER, ID_SP_STRUCTURA INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO STRUCTURA (ID, ID_PARENT, ID_ITEM, STATE, IMAGE, ID_SP_STRUCTURA)
  VALUES (GEN_ID(GEN_STRUCTURA_ID, 1), :ID_PARENT, :ID_ITEM, :STATE, :IMAGE,
          COALESCE(:ID_SP_STRUCTURA, :STATE));
END^

/* Values left empty keep the node's stored ones. */
CREATE PROCEDURE EDIT_STRUCTURA (ID INTEGER, ID_PARENT INTEGER, ID_ITEM INTEGER, IMAGE INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE STRUCTURA SET
    ID_PARENT = COALESCE(:ID_PARENT, ID_PARENT),
    ID_ITEM = COALESCE(:ID_ITEM, ID_ITEM),
    IMAGE = COALESCE(:IMAGE, IMAGE)
  WHERE ID = :ID;
END^

/* Deletes the node with its whole branch. */
CREATE PROCEDURE DELETE_STRUCTURA (ID INTEGER)
AS
  DECLARE CHILD INTEGER;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  FOR SELECT s.ID FROM STRUCTURA s WHERE s.ID_PARENT = :ID AND s.ID <> :ID INTO :CHILD DO
    EXECUTE PROCEDURE DELETE_STRUCTURA (:CHILD);
  DELETE FROM STRUCTURA WHERE ID = :ID;
END^

CREATE PROCEDURE ADD_NOMENKLATURE (ID_PARENT INTEGER, ID_ITEM INTEGER, STATE SMALLINT, IMAGE INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE)
  VALUES (GEN_ID(GEN_NOMENKLATURE_ID, 1), :ID_PARENT, :ID_ITEM, :STATE, :IMAGE);
END^

CREATE PROCEDURE EDIT_NOMENKLATURE (ID INTEGER, ID_PARENT INTEGER, ID_ITEM INTEGER, IMAGE INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE NOMENKLATURE SET
    ID_PARENT = COALESCE(:ID_PARENT, ID_PARENT),
    ID_ITEM = COALESCE(:ID_ITEM, ID_ITEM),
    IMAGE = COALESCE(:IMAGE, IMAGE)
  WHERE ID = :ID;
END^

CREATE PROCEDURE DELETE_NOMENKLATURE (ID INTEGER)
AS
  DECLARE CHILD INTEGER;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  FOR SELECT n.ID FROM NOMENKLATURE n WHERE n.ID_PARENT = :ID AND n.ID <> :ID INTO :CHILD DO
    EXECUTE PROCEDURE DELETE_NOMENKLATURE (:CHILD);
  DELETE FROM NOMENKLATURE WHERE ID = :ID;
END^

/* ------------------------------------------------------------------ */
/* Program parameters                                                  */
/* ------------------------------------------------------------------ */

/* The value of program parameter P_NAME checked against its type and
   range; E_PARAM_VALUE says what is expected. Parameters without a rule
   take any text. The program's parameters window checks the same before it
   writes (admin/params_window.cpp). */
CREATE PROCEDURE CHECK_PARAM_VALUE (P_NAME VARCHAR(22), P_VALUE VARCHAR(120))
AS
  DECLARE V VARCHAR(120);
BEGIN
  V = TRIM(COALESCE(P_VALUE, ''));
  IF (P_NAME = 'oznakom_time') THEN
  BEGIN
    IF (NOT V SIMILAR TO '[0-9]{1,3}') THEN
      EXCEPTION E_PARAM_VALUE 'Срок ознакомления с документом - целое число дней от 0 до 365.';
    IF (CAST(V AS INTEGER) > 365) THEN
      EXCEPTION E_PARAM_VALUE 'Срок ознакомления с документом - целое число дней от 0 до 365.';
  END
  ELSE IF (P_NAME = 'Export_proc') THEN
  BEGIN
    IF (V NOT IN ('0', '1')) THEN
      EXCEPTION E_PARAM_VALUE 'Экспорт списков: 1 - в OO Calc, 0 - в EXCEL; другие значения недопустимы.';
  END
  ELSE IF (P_NAME = 'Kontrol_Work_Days') THEN
  BEGIN
    IF (V NOT IN ('0', '1')) THEN
      EXCEPTION E_PARAM_VALUE 'Сроки контроля по рабочим дням: 1 - да, 0 - нет; другие значения недопустимы.';
  END
  ELSE IF (P_NAME = 'Max_Size_File_Doc') THEN
  BEGIN
    IF (V <> '' AND NOT V SIMILAR TO '[0-9]{1,4}') THEN
      EXCEPTION E_PARAM_VALUE 'Наибольший размер электронной копии - целое число мегабайт от 0 до 1024 (пусто или 0 - без ограничения).';
    IF (V <> '' AND CAST(V AS INTEGER) > 1024) THEN
      EXCEPTION E_PARAM_VALUE 'Наибольший размер электронной копии - целое число мегабайт от 0 до 1024 (пусто или 0 - без ограничения).';
  END
  ELSE IF (P_NAME = 'INN') THEN
  BEGIN
    IF (V <> '' AND NOT V SIMILAR TO '[0-9]{10}|[0-9]{12}') THEN
      EXCEPTION E_PARAM_VALUE 'ИНН организации - 10 или 12 цифр.';
  END
  ELSE IF (P_NAME = 'Mail_Port') THEN
  BEGIN
    IF (V <> '' AND NOT V SIMILAR TO '[0-9]{1,5}') THEN
      EXCEPTION E_PARAM_VALUE 'Порт почтового сервера - целое число от 1 до 65535 (пусто - 993 для SSL/TLS, иначе 143).';
    IF (V <> '' AND CAST(V AS INTEGER) NOT BETWEEN 1 AND 65535) THEN
      EXCEPTION E_PARAM_VALUE 'Порт почтового сервера - целое число от 1 до 65535 (пусто - 993 для SSL/TLS, иначе 143).';
  END
  ELSE IF (P_NAME = 'Mail_TLS') THEN
  BEGIN
    IF (V NOT IN ('0', '1', '2')) THEN
      EXCEPTION E_PARAM_VALUE 'Защита почтового соединения: 1 - SSL/TLS, 2 - STARTTLS, 0 - нет; другие значения недопустимы.';
  END
  ELSE IF (P_NAME IN ('Print_Reg_Card', 'Print_Resolucy', 'Print_Move', 'Print_Kontrol', 'Print_Vxod', 'Print_Isxod')) THEN
  BEGIN
    IF (V = '' OR LEFT(V, 1) NOT IN ('/', '\') OR POSITION('..' IN V) > 0) THEN
      EXCEPTION E_PARAM_VALUE 'Шаблон печатной формы - путь к файлу в папке данных пользователя, начинающийся с "/" (например /reports/reg_card.html), без "..".';
  END
END^

/* Every value written to PARAMS is checked, whoever writes it. */
CREATE TRIGGER PARAMS_CHECK_VALUE FOR PARAMS ACTIVE BEFORE INSERT OR UPDATE POSITION 10
AS
BEGIN
  IF (INSERTING OR NEW.VALUE_PARAM IS DISTINCT FROM OLD.VALUE_PARAM OR NEW.NAME IS DISTINCT FROM OLD.NAME) THEN
    EXECUTE PROCEDURE CHECK_PARAM_VALUE (NEW.NAME, NEW.VALUE_PARAM);
END^

/* ------------------------------------------------------------------ */
/* Journals                                                            */
/* ------------------------------------------------------------------ */

/* Incoming documents that concern employee ISPOLN: he is their resolution
   author, one of their executors or must acquaint himself with them.
   One row per document, newest first. The three sources are read newest
   first through their employee indexes and merged, so the first rows come
   without reading the employee's whole history. */
CREATE PROCEDURE GET_JURNAL_VXOD (ISPOLN INTEGER)
RETURNS (
    ACQUAINT      SMALLINT,
    PR_KONTROL    SMALLINT,
    ID            INTEGER,
    NDOC          INTEGER,
    DAT_DOC       DATE,
    ID_VID_DOC    INTEGER,
    VID_DOC       VARCHAR(100),
    ID_VID_POST   INTEGER,
    VID_POST      VARCHAR(100),
    N_ISX         VARCHAR(50),
    DAT_ISX       DATE,
    ID_ISPOLN     INTEGER,
    AUTOR_RESOL   VARCHAR(130),
    DAT_ISPOLN    DATE,
    DAT_SN_KONTR  DATE,
    SODERG        VARCHAR(512),
    NAIM_ADRESAT  VARCHAR(256),
    ADRESAT       VARCHAR(256),
    PRIM          VARCHAR(2048))
AS
  DECLARE DOC INTEGER;
  DECLARE A INTEGER;
  DECLARE E INTEGER;
  DECLARE Q INTEGER;
  DECLARE CA CURSOR FOR (
    SELECT r.ID FROM REGISTR r WHERE r.ISPOLN = :ISPOLN AND r.HARDOC = 0
    PLAN (R ORDER IDX_REGISTR_ISPOLN_HARDOC_ID)
    ORDER BY r.ISPOLN DESC, r.HARDOC DESC, r.ID DESC);
  DECLARE CE CURSOR FOR (
    SELECT e.ID_REG FROM ISPOLN_DOC e WHERE e.ISPOLN = :ISPOLN
    PLAN (E ORDER IDX_ISPOLN_DOC_ISPOLN_REG)
    ORDER BY e.ISPOLN DESC, e.ID_REG DESC);
  DECLARE CQ CURSOR FOR (
    SELECT a.ID_REG FROM ACQUAINT_DOC a WHERE a.ISPOLN = :ISPOLN
    PLAN (A ORDER IDX_ACQUAINT_DOC_ISPOLN_REG)
    ORDER BY a.ISPOLN DESC, a.ID_REG DESC);
BEGIN
  IF (COALESCE(ISPOLN, 0) = 0) THEN EXIT;
  OPEN CA;
  FETCH CA INTO :A;
  IF (ROW_COUNT = 0) THEN A = NULL;
  OPEN CE;
  FETCH CE INTO :E;
  IF (ROW_COUNT = 0) THEN E = NULL;
  OPEN CQ;
  FETCH CQ INTO :Q;
  IF (ROW_COUNT = 0) THEN Q = NULL;
  WHILE (A IS NOT NULL OR E IS NOT NULL OR Q IS NOT NULL) DO
  BEGIN
    DOC = MAXVALUE(COALESCE(A, -2147483647), COALESCE(E, -2147483647), COALESCE(Q, -2147483647));
    WHILE (A = DOC) DO
    BEGIN
      FETCH CA INTO :A;
      IF (ROW_COUNT = 0) THEN A = NULL;
    END
    WHILE (E = DOC) DO
    BEGIN
      FETCH CE INTO :E;
      IF (ROW_COUNT = 0) THEN E = NULL;
    END
    WHILE (Q = DOC) DO
    BEGIN
      FETCH CQ INTO :Q;
      IF (ROW_COUNT = 0) THEN Q = NULL;
    END
    ID = NULL;
    SELECT r.ID, r.NDOC, r.DAT_DOC, r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM,
           v.N_ISX, v.DAT_ISX, r.ISPOLN, i.FIO, v.DAT_ISPOLN, v.DAT_SN_KONTR,
           r.SODERG, r.ADRESAT, r.ADRESAT, r.PRIM
      FROM REGISTR r
      JOIN VXOD v ON v.ID_REG = r.ID
      LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
      LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
      LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
      WHERE r.ID = :DOC AND r.HARDOC = 0
      INTO :ID, :NDOC, :DAT_DOC, :ID_VID_DOC, :VID_DOC, :ID_VID_POST, :VID_POST,
           :N_ISX, :DAT_ISX, :ID_ISPOLN, :AUTOR_RESOL, :DAT_ISPOLN, :DAT_SN_KONTR,
           :SODERG, :NAIM_ADRESAT, :ADRESAT, :PRIM;
    IF (ID IS NOT NULL) THEN
    BEGIN
      EXECUTE PROCEDURE GET_ACQUAINT_DOC (:ID, :ISPOLN) RETURNING_VALUES :ACQUAINT;
      EXECUTE PROCEDURE GET_PR_KONTROL (:ID) RETURNING_VALUES :PR_KONTROL;
      SUSPEND;
    END
  END
  CLOSE CA;
  CLOSE CE;
  CLOSE CQ;
END^

/* Outgoing documents that concern employee ISPOLN: he is their author
   (ID_ISPOLN2, ISPOLN_DOC) or the manager who approves them (ID_ISPOLN1,
   OTVETSTV). One row per document, newest first, merged from the three
   sources read newest first as in GET_JURNAL_VXOD. */
CREATE PROCEDURE GET_JURNAL_ISXOD (ISPOLN INTEGER)
RETURNS (
    PR_UTVERGDEN  SMALLINT,
    ID            INTEGER,
    NDOC          INTEGER,
    DAT_DOC       DATE,
    ID_VID_DOC    INTEGER,
    VID_DOC       VARCHAR(100),
    ID_VID_POST   INTEGER,
    VID_POST      VARCHAR(100),
    ID_ISPOLN1    INTEGER,
    OTVETSTV      VARCHAR(130),
    ID_ISPOLN2    INTEGER,
    ISPOLN_DOC    VARCHAR(130),
    NAIM_ADRESAT  VARCHAR(256),
    ADRESAT       VARCHAR(256),
    SODERG        VARCHAR(512))
AS
  DECLARE DOC INTEGER;
  DECLARE A INTEGER;
  DECLARE X INTEGER;
  DECLARE U INTEGER;
  DECLARE CA CURSOR FOR (
    SELECT r.ID FROM REGISTR r WHERE r.ISPOLN = :ISPOLN AND r.HARDOC = 1
    PLAN (R ORDER IDX_REGISTR_ISPOLN_HARDOC_ID)
    ORDER BY r.ISPOLN DESC, r.HARDOC DESC, r.ID DESC);
  DECLARE CX CURSOR FOR (
    SELECT x.ID_REG FROM ISXOD x WHERE x.ID_ISPOLN = :ISPOLN
    PLAN (X ORDER IDX_ISXOD_ISPOLN_REG)
    ORDER BY x.ID_ISPOLN DESC, x.ID_REG DESC);
  /* Sent for approval without an approver: any approver may take it. */
  DECLARE CU CURSOR FOR (
    SELECT x.ID_REG FROM ISXOD x
    WHERE x.PR_UTVERGDEN = 0
      AND EXISTS (SELECT 1 FROM REGISTR r WHERE r.ID = x.ID_REG AND r.NDOC IS NULL AND r.ISPOLN IS NULL)
    PLAN (X ORDER IDX_ISXOD_UTVERGDEN_REG)
    ORDER BY x.PR_UTVERGDEN DESC, x.ID_REG DESC);
BEGIN
  IF (COALESCE(ISPOLN, 0) = 0) THEN EXIT;
  OPEN CA;
  FETCH CA INTO :A;
  IF (ROW_COUNT = 0) THEN A = NULL;
  OPEN CX;
  FETCH CX INTO :X;
  IF (ROW_COUNT = 0) THEN X = NULL;
  OPEN CU;
  FETCH CU INTO :U;
  IF (ROW_COUNT = 0) THEN U = NULL;
  WHILE (A IS NOT NULL OR X IS NOT NULL OR U IS NOT NULL) DO
  BEGIN
    DOC = MAXVALUE(COALESCE(A, -2147483647), COALESCE(X, -2147483647), COALESCE(U, -2147483647));
    WHILE (A = DOC) DO
    BEGIN
      FETCH CA INTO :A;
      IF (ROW_COUNT = 0) THEN A = NULL;
    END
    WHILE (X = DOC) DO
    BEGIN
      FETCH CX INTO :X;
      IF (ROW_COUNT = 0) THEN X = NULL;
    END
    WHILE (U = DOC) DO
    BEGIN
      FETCH CU INTO :U;
      IF (ROW_COUNT = 0) THEN U = NULL;
    END
    ID = NULL;
    SELECT x.PR_UTVERGDEN, r.ID, r.NDOC, r.DAT_DOC, r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM,
           r.ISPOLN, i1.FIO, x.ID_ISPOLN, i2.FIO, r.ADRESAT, r.ADRESAT, r.SODERG
      FROM REGISTR r
      JOIN ISXOD x ON x.ID_REG = r.ID
      LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
      LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
      LEFT JOIN SP_ISPOLN i1 ON i1.ID = r.ISPOLN
      LEFT JOIN SP_ISPOLN i2 ON i2.ID = x.ID_ISPOLN
      WHERE r.ID = :DOC AND r.HARDOC = 1
      INTO :PR_UTVERGDEN, :ID, :NDOC, :DAT_DOC, :ID_VID_DOC, :VID_DOC, :ID_VID_POST, :VID_POST,
           :ID_ISPOLN1, :OTVETSTV, :ID_ISPOLN2, :ISPOLN_DOC, :NAIM_ADRESAT, :ADRESAT, :SODERG;
    IF (ID IS NOT NULL) THEN
      SUSPEND;
  END
  CLOSE CA;
  CLOSE CX;
  CLOSE CU;
END^

/* Breaches of the acquaintance time limit: acquaintance rows whose employee
   has not acquainted himself within P_AQCUAINT_TIME days of being given the
   document, or did so later. The limit arrives as text (a program
   parameter); a value that is not a number counts as 0 days.
   One row per document and employee, newest documents first: the documents
   come newest first from the descending document index, and each
   document's rows in their order. */
CREATE PROCEDURE GET_JURNAL_AQCUAINT (P_AQCUAINT_TIME VARCHAR(20))
RETURNS (
    ACQUAINT      SMALLINT,
    PR_KONTROL    SMALLINT,
    ID            INTEGER,
    NDOC          INTEGER,
    DAT_DOC       DATE,
    ID_VID_DOC    INTEGER,
    VID_DOC       VARCHAR(100),
    ID_VID_POST   INTEGER,
    VID_POST      VARCHAR(100),
    N_ISX         VARCHAR(50),
    DAT_ISX       DATE,
    ID_ISPOLN     INTEGER,
    FAM           VARCHAR(130),
    DAT_AQCUAINT  DATE,
    DAT_ISPOLN    DATE,
    DAT_SN_KONTR  DATE,
    SODERG        VARCHAR(512),
    NAIM_ADRESAT  VARCHAR(256),
    ADRESAT       VARCHAR(256),
    PRIM          VARCHAR(2048))
AS
  DECLARE DAYS INTEGER;
  DECLARE DOC INTEGER;
  DECLARE LAST_DOC INTEGER;
  DECLARE EMP INTEGER;
BEGIN
  DAYS = 0;
  BEGIN
    DAYS = CAST(TRIM(P_AQCUAINT_TIME) AS INTEGER);
    WHEN ANY DO DAYS = 0;
  END
  DAYS = MAXVALUE(COALESCE(DAYS, 0), 0);

  FOR SELECT a.ID_REG
        FROM ACQUAINT_DOC a
        WHERE a.DAT_POLUCH IS NOT NULL
          AND ((a.DAT_ACQUAINT IS NULL AND CURRENT_DATE - a.DAT_POLUCH > :DAYS)
               OR (a.DAT_ACQUAINT - a.DAT_POLUCH > :DAYS))
        PLAN (A ORDER IDX_ACQUAINT_DOC_REG_DESC)
        ORDER BY a.ID_REG DESC
        INTO :DOC
  DO
  BEGIN
    IF (DOC IS DISTINCT FROM LAST_DOC) THEN
    BEGIN
      LAST_DOC = DOC;
      ID = NULL;
      SELECT r.ID, r.NDOC, r.DAT_DOC, r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM,
             v.N_ISX, v.DAT_ISX, v.DAT_ISPOLN, v.DAT_SN_KONTR,
             r.SODERG, r.ADRESAT, r.ADRESAT, r.PRIM
        FROM REGISTR r
        LEFT JOIN VXOD v ON v.ID_REG = r.ID
        LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
        LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
        WHERE r.ID = :DOC
        INTO :ID, :NDOC, :DAT_DOC, :ID_VID_DOC, :VID_DOC, :ID_VID_POST, :VID_POST,
             :N_ISX, :DAT_ISX, :DAT_ISPOLN, :DAT_SN_KONTR,
             :SODERG, :NAIM_ADRESAT, :ADRESAT, :PRIM;
      IF (ID IS NOT NULL) THEN
      BEGIN
        EXECUTE PROCEDURE GET_PR_KONTROL (:ID) RETURNING_VALUES :PR_KONTROL;
        FOR SELECT a.ISPOLN, a.DAT_ACQUAINT
              FROM ACQUAINT_DOC a
              WHERE a.ID_REG = :DOC AND a.DAT_POLUCH IS NOT NULL
                AND ((a.DAT_ACQUAINT IS NULL AND CURRENT_DATE - a.DAT_POLUCH > :DAYS)
                     OR (a.DAT_ACQUAINT - a.DAT_POLUCH > :DAYS))
              ORDER BY a.ID + 0
              INTO :EMP, :DAT_AQCUAINT
        DO
        BEGIN
          ID_ISPOLN = EMP;
          FAM = NULL;
          SELECT i.FIO FROM SP_ISPOLN i WHERE i.ID = :EMP INTO :FAM;
          ACQUAINT = IIF(DAT_AQCUAINT IS NULL, 0, 1);
          SUSPEND;
        END
      END
    END
  END
END^

/* ------------------------------------------------------------------ */
/* Notification counts (P_USER_NAME is the employee's key as text)     */
/* ------------------------------------------------------------------ */

/* Incoming documents the employee still has to acquaint himself with.
   Each source is read through an index that holds only what is still open:
   the employee's unacquainted executor and acquaintance rows, and the
   incoming documents that have neither a resolution nor an acquaintance
   date (the author and kind are checked on each of those, not the other way
   round: + 0 keeps their indexes out). */
CREATE PROCEDURE GET_NEW_DOC_USER (P_USER_NAME VARCHAR(63))
RETURNS (P_COUNT_NEW_DOC INTEGER)
AS
  DECLARE EMP INTEGER;
BEGIN
  P_COUNT_NEW_DOC = 0;
  EXECUTE PROCEDURE GET_ISPOLN_FROM_TEXT (:P_USER_NAME) RETURNING_VALUES :EMP;
  IF (EMP > 0) THEN
    SELECT COUNT(*) FROM (
        SELECT e.ID_REG AS ID_DOC FROM ISPOLN_DOC e JOIN REGISTR r ON r.ID = e.ID_REG
          WHERE e.ISPOLN = :EMP AND e.DAT_ACQUAINT IS NULL AND r.HARDOC = 0
        UNION
        SELECT a.ID_REG FROM ACQUAINT_DOC a JOIN REGISTR r ON r.ID = a.ID_REG
          WHERE a.ISPOLN = :EMP AND a.DAT_ACQUAINT IS NULL AND r.HARDOC = 0
        UNION
        SELECT v.ID_REG FROM VXOD v
          WHERE IIF(v.DAT_ACQUAINT IS NULL AND COALESCE(TRIM(v.RESOLUCY), '') = '', 1, 0) = 1
            AND EXISTS (SELECT 1 FROM REGISTR r
                        WHERE r.ID = v.ID_REG AND r.ISPOLN + 0 = :EMP AND r.HARDOC + 0 = 0)) d
      INTO :P_COUNT_NEW_DOC;
  SUSPEND;
END^

/* Documents with an open control date that has come whose responsible
   person or one of whose executors is the employee. A control date on a
   day off is due on the next working day, so on a day off only the dates
   up to the last working day have come. The open controls that have come
   are one range of the open-control indexes (IDX_VXOD_OPEN_DUE,
   IDX_KONTROL_OPEN_DUE); each is checked against the employee by the
   document's own rows (ISPOLN + 0 keeps the employee's whole executor
   index out of every check). */
CREATE PROCEDURE GET_INFO_DOC_KONTROL (P_USER_NAME VARCHAR(63))
RETURNS (P_COUNT_DOC_KONTROL INTEGER)
AS
  DECLARE EMP INTEGER;
  DECLARE DUE DATE;
BEGIN
  P_COUNT_DOC_KONTROL = 0;
  EXECUTE PROCEDURE GET_ISPOLN_FROM_TEXT (:P_USER_NAME) RETURNING_VALUES :EMP;
  EXECUTE PROCEDURE LAST_WORKING_DAY (CURRENT_DATE) RETURNING_VALUES :DUE;
  IF (EMP > 0) THEN
    SELECT COUNT(*) FROM (
        SELECT v.ID_REG AS ID_DOC FROM VXOD v
          WHERE IIF(v.DAT_SN_KONTR IS NULL, v.DAT_ISPOLN, NULL) <= :DUE
        UNION
        SELECT k.ID_REG FROM KONTROL k
          WHERE IIF(k.DAT_SN_KONTROL IS NULL, k.DAT_KONTROL, NULL) <= :DUE) d
      JOIN REGISTR r ON r.ID = d.ID_DOC
      WHERE r.ISPOLN + 0 = :EMP
         OR EXISTS (SELECT 1 FROM ISPOLN_DOC e WHERE e.ID_REG = d.ID_DOC AND e.ISPOLN + 0 = :EMP)
      INTO :P_COUNT_DOC_KONTROL;
  SUSPEND;
END^

/* Outgoing documents awaiting approval by the employee (or by nobody in
   particular). */
CREATE PROCEDURE GET_DOC_FOR_UTVERGDEN_RESOL (P_USER_NAME VARCHAR(63))
RETURNS (P_COUNT_DOC_FOR_UTVERGDEN INTEGER)
AS
  DECLARE EMP INTEGER;
BEGIN
  P_COUNT_DOC_FOR_UTVERGDEN = 0;
  EXECUTE PROCEDURE GET_ISPOLN_FROM_TEXT (:P_USER_NAME) RETURNING_VALUES :EMP;
  IF (EMP > 0) THEN
    SELECT COUNT(*) FROM ISXOD x JOIN REGISTR r ON r.ID = x.ID_REG
      WHERE x.PR_UTVERGDEN = 0 AND r.NDOC IS NULL
        -- Sent without an approver: every approver but its author is asked.
        AND (r.ISPOLN = :EMP OR (r.ISPOLN IS NULL AND COALESCE(x.ID_ISPOLN, 0) <> :EMP))
      INTO :P_COUNT_DOC_FOR_UTVERGDEN;
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
