/*
  Approval and rights that hold on the server, for a 3.4.5 database made
  before them (by the create scripts of before, or a 3.4.4 database brought
  up by 3.4.4_to_3.4.5.sql and the other 3.4.5_*.sql scripts). Run it after
  those scripts; it may be run again.

    - The roles write no table directly any more, but the stamps of a
      document (MARK) and the registers' starts (PRN_POLUCH); every other
      change goes through the procedures, which check the caller. The
      administrator writes the reference books through their procedures
      too. Every earlier right of the four roles on the tables is taken
      away and the rights of 05_roles_grants.sql are granted again.
    - The procedures below check who calls and the document's state (the
      head of 04_procedures.sql says who may do what): registration, the
      cards, further addressees, acquaintance, executors, movement,
      resolutions, control dates, the reference books (with the new
      deletions that keep rows in use) and the links of logins to employees.
    - A login is linked to at most one employee and an employee to at most
      one login: blank links become empty, and where several employees share
      a login only the one with the lowest key keeps it (the one the
      procedures took until now); the index on the link becomes unique.
    - The program parameters are checked against their type and range when
      written (CHECK_PARAM_VALUE, trigger PARAMS_CHECK_VALUE); an empty
      Max_Size_File_Doc becomes 50 (megabytes).

  3.4.5_mail.sql comes after this script (its procedures check the caller
  through the procedures below); run again after it, this script keeps the
  rights on the letters' keys and the addressees' e-mail addresses that it
  grants (the parameters of the mailbox are checked here too).

  Exceptions, procedures and the trigger are created or altered, the index of
  the link is made again, and the rights are taken away and granted again. The update runner puts the connection in front of it.
*/
CREATE OR ALTER EXCEPTION E_DOC_NOT_FOUND
  'Документ не найден в базе данных. Обновите список и повторите действие.';
CREATE OR ALTER EXCEPTION E_ROW_NOT_FOUND
  'Запись не найдена в базе данных. Обновите список и повторите действие.';
CREATE OR ALTER EXCEPTION E_REF_IN_USE
  'Запись справочника используется в других записях и не может быть удалена.';
CREATE OR ALTER EXCEPTION E_ACCESS_DENIED
  'Это действие недоступно вашей роли в программе.';
CREATE OR ALTER EXCEPTION E_DOC_FIXED
  'Документ в этом состоянии не изменяется: исходящий документ, отправленный на утверждение или утвержденный, изменяет только администратор.';
CREATE OR ALTER EXCEPTION E_USER_LINKED
  'Пользователь БД и сотрудник связываются один к одному: один из них уже связан с другим.';
CREATE OR ALTER EXCEPTION E_PARAM_VALUE
  'Недопустимое значение параметра программы.';
CREATE OR ALTER EXCEPTION E_NOMENKLATURE_NOM
  'Номер подразделения в номенклатуре дел не может быть пустым.';

COMMIT;

/* Links of logins to employees: one to one. The index of the link goes first
   (the engine's collection of old row versions must not meet an index being
   dropped); then a blank link becomes none, and where several employees
   share a login only the one with the lowest key keeps it; then the index is
   made again, unique. */
DROP INDEX IDX_SP_ISPOLN_USER_NAME;

COMMIT;

UPDATE SP_ISPOLN SET USER_NAME = NULL WHERE TRIM(USER_NAME) = '';
UPDATE SP_ISPOLN i SET i.USER_NAME = NULL
WHERE i.USER_NAME IS NOT NULL
  AND EXISTS (SELECT 1 FROM SP_ISPOLN j WHERE UPPER(j.USER_NAME) = UPPER(i.USER_NAME) AND j.ID < i.ID);

COMMIT;

CREATE UNIQUE INDEX IDX_SP_ISPOLN_USER_NAME ON SP_ISPOLN COMPUTED BY (UPPER(USER_NAME));

COMMIT;

/* The procedures that check the caller (as in 04_procedures.sql). */
SET TERM ^ ;

/* Who calls: IS_ADMIN 1 for the administrator (the role ADMIN or RDB$ADMIN,
   SYSDBA, the database owner); ROLE_NAME the role of the connection;
   ID_ISPOLN the employee linked to the login (null if none). */
CREATE OR ALTER PROCEDURE GET_CALLER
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
CREATE OR ALTER PROCEDURE CHECK_CALLER_ROLE (P_ROLES VARCHAR(100), P_MESSAGE VARCHAR(500))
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
CREATE OR ALTER PROCEDURE CHECK_BOOK_RIGHTS
AS
BEGIN
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR',
    'Справочники изменяют секретарь и администратор; вашей роли они доступны для просмотра и выбора.');
END^

/* The details of document P_ID_REG (executors, employees to acquaint,
   resolutions, additional control dates): a secretary, the administrator,
   or the manager (RESOL) who is the document's responsible person
   (REGISTR.ISPOLN: the resolution author of an incoming document). */
CREATE OR ALTER PROCEDURE CHECK_DOC_DETAIL_RIGHTS (P_ID_REG INTEGER)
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
CREATE OR ALTER PROCEDURE CHECK_ISXOD_CHANGE (P_ID_REG INTEGER, P_WHAT SMALLINT)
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

/* Registers an incoming document: REGISTR row, VXOD row, next incoming
   number. A secretary or the administrator. */
CREATE OR ALTER PROCEDURE ADDVXOD (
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
CREATE OR ALTER PROCEDURE ADDISXOD (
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
CREATE OR ALTER PROCEDURE ADD_ISXOD_FOR_UTVERGDEN (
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
CREATE OR ALTER PROCEDURE EDIT_VXOD (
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
CREATE OR ALTER PROCEDURE EDIT_ISXOD (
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

/* Records today as the date on which the employee acquainted himself with
   the document (his executor and acquaintance rows, and the document's own
   date when he is its resolution author). An employee confirms his own
   acquaintance; a secretary or the administrator records anyone's. */
CREATE OR ALTER PROCEDURE SET_ACQUAINT_DOC (P_ID_REG INTEGER, P_ID_ISPOLN INTEGER)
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

/* Additional control dates: CHECK_DOC_DETAIL_RIGHTS. */
CREATE OR ALTER PROCEDURE ADD_KONTROL (ID_REG INTEGER, DAT_KONTROL DATE, DAT_SN_KONTR DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:ID_REG);

  INSERT INTO KONTROL (ID, ID_REG, DAT_KONTROL, DAT_SN_KONTROL)
  VALUES (GEN_ID(GEN_KONTROL_ID, 1), :ID_REG, :DAT_KONTROL, :DAT_SN_KONTR);
END^

CREATE OR ALTER PROCEDURE DELETE_KONTROL (ID INTEGER)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT k.ID_REG FROM KONTROL k WHERE k.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  DELETE FROM KONTROL WHERE ID = :ID;
END^

/* Executors and employees to acquaint: CHECK_DOC_DETAIL_RIGHTS. */
CREATE OR ALTER PROCEDURE ADD_ISPOLN_DOC (ID_REG INTEGER, ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, DAT_POLUCH DATE)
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
CREATE OR ALTER PROCEDURE EDIT_ISPOLN_DOC (ID INTEGER, ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, DAT_POLUCH DATE)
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

CREATE OR ALTER PROCEDURE DELETE_ISPOLN_DOC (ID INTEGER)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT d.ID_REG FROM ISPOLN_DOC d WHERE d.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  DELETE FROM ISPOLN_DOC WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE ADD_ACQUAINT_DOC (ID_REG INTEGER, ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, DAT_POLUCH DATE)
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
CREATE OR ALTER PROCEDURE EDIT_ACQUAINT_DOC (ID INTEGER, ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, DAT_POLUCH DATE)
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

CREATE OR ALTER PROCEDURE DELETE_ACQUAINT_DOC (ID INTEGER)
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
CREATE OR ALTER PROCEDURE ADD_MOVE_VXOD (ID_VXOD INTEGER, ID_ST_DOC INTEGER, ID_SP_ISPOLN INTEGER, DAT_PER DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR,RESOL',
    'Сведения о движении документа вносят секретарь и руководитель (роль Resol).');

  INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER)
  VALUES (GEN_ID(GEN_MOVE_VXOD_ID, 1), :ID_VXOD, :ID_ST_DOC, :ID_SP_ISPOLN, :DAT_PER);
END^

CREATE OR ALTER PROCEDURE DELETE_MOVE_VXOD (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR',
    'Удалять сведения о движении документа может секретарь или администратор.');

  DELETE FROM MOVE_VXOD WHERE ID = :ID;
END^

/* Further addressees are part of the outgoing document's content
   (CHECK_ISXOD_CHANGE). */
CREATE OR ALTER PROCEDURE ADD_ISXOD_DOP_ADRESS (ID_REG INTEGER, ADRESAT VARCHAR(256))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_ISXOD_CHANGE (:ID_REG, 2);

  INSERT INTO ISXOD_DOP_ADRESS (ID, ID_REG, ADRESAT)
  VALUES (GEN_ID(GEN_ISXOD_DOP_ADRESS_ID, 1), :ID_REG, :ADRESAT);
END^

CREATE OR ALTER PROCEDURE EDIT_ISXOD_DOP_ADRESS (ID INTEGER, ID_REG INTEGER, ADRESAT VARCHAR(256))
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

CREATE OR ALTER PROCEDURE DELETE_ISXOD_DOP_ADRESS (ID INTEGER)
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
CREATE OR ALTER PROCEDURE ADD_RESOLUCY_HISTORY (ID_VXOD INTEGER, ID_ISPOLN INTEGER, NAIM VARCHAR(1024), DAT_RESOLUCY DATE)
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

CREATE OR ALTER PROCEDURE EDIT_RESOLUCY_HISTORY (ID INTEGER, ID_ISPOLN INTEGER, NAIM VARCHAR(1024), DAT_RESOLUCY DATE)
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

CREATE OR ALTER PROCEDURE DELETE_RESOLUCY_HISTORY (ID INTEGER)
AS
  DECLARE DOC INTEGER;
BEGIN
  /* Rights */
  SELECT v.ID_REG FROM RESOLUCY_HISTORY h JOIN VXOD v ON v.ID = h.ID_VXOD WHERE h.ID = :ID INTO :DOC;
  IF (DOC IS NOT NULL) THEN
    EXECUTE PROCEDURE CHECK_DOC_DETAIL_RIGHTS (:DOC);

  DELETE FROM RESOLUCY_HISTORY WHERE ID = :ID;
END^

/* A new employee; his first department and position open his history. */
CREATE OR ALTER PROCEDURE ADD_SP_ISPOLN (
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
CREATE OR ALTER PROCEDURE EDIT_SP_ISPOLN (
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

CREATE OR ALTER PROCEDURE ADD_ISPOLN_PODR_HISTORY (
    ID_ISPOLN INTEGER, ID_PODRAZDELEN INTEGER, ID_DOLGNOST INTEGER, D_NACH DATE, D_OKONCH DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO ISPOLN_PODR_HISTORY (ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST, D_NACH, D_OKONCH)
  VALUES (GEN_ID(GEN_ISPOLN_PODR_HISTORY_ID, 1), :ID_ISPOLN, :ID_PODRAZDELEN, :ID_DOLGNOST,
          :D_NACH, :D_OKONCH);
END^

CREATE OR ALTER PROCEDURE EDIT_ISPOLN_PODR_HISTORY (
    ID INTEGER, ID_PODRAZDELEN INTEGER, ID_DOLGNOST INTEGER, D_NACH DATE, D_OKONCH DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE ISPOLN_PODR_HISTORY SET ID_PODRAZDELEN = :ID_PODRAZDELEN, ID_DOLGNOST = :ID_DOLGNOST,
    D_NACH = :D_NACH, D_OKONCH = :D_OKONCH
  WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE DELETE_ISPOLN_PODR_HISTORY (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  DELETE FROM ISPOLN_PODR_HISTORY WHERE ID = :ID;
END^

/* An employee who is named by a document, its details, the movement log,
   the organisation tree or a register, or who is linked to a database user,
   is not deleted (his history goes with him). */
CREATE OR ALTER PROCEDURE DELETE_SP_ISPOLN (ID INTEGER)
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

/* Links the employee P_ID to a database user; an empty or null name
   removes the link. Only the administrator. A user is linked to one employee
   at most and an employee to one user: a link that would take a user from
   another employee, or give an employee a second user, is refused (remove
   the old link first). */
CREATE OR ALTER PROCEDURE SET_USER_ISPOLN (P_ID INTEGER, P_USER_NAME VARCHAR(63))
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
CREATE OR ALTER PROCEDURE ADD_VID_DOC (NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO VID_DOC (ID, NAIM) VALUES (GEN_ID(GEN_VID_DOC_ID, 1), :NAIM);
END^

CREATE OR ALTER PROCEDURE EDIT_VID_DOC (ID INTEGER, NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE VID_DOC SET NAIM = :NAIM WHERE ID = :ID;
END^

/* A document kind still named by a document is not deleted. */
CREATE OR ALTER PROCEDURE DELETE_VID_DOC (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM REGISTR r WHERE r.VID_DOC = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM VID_DOC WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE ADD_VID_POST (NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO VID_POST (ID, NAIM) VALUES (GEN_ID(GEN_VID_POST_ID, 1), :NAIM);
END^

CREATE OR ALTER PROCEDURE EDIT_VID_POST (ID INTEGER, NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE VID_POST SET NAIM = :NAIM WHERE ID = :ID;
END^

/* A correspondence kind still named by a document is not deleted. */
CREATE OR ALTER PROCEDURE DELETE_VID_POST (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM REGISTR r WHERE r.VID_POST = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM VID_POST WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE ADD_PODRAZDELEN (NAIM VARCHAR(80))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (GEN_ID(GEN_SP_PODRAZDELEN_ID, 1), :NAIM);
END^

CREATE OR ALTER PROCEDURE EDIT_PODRAZDELEN (ID INTEGER, NAIM VARCHAR(80))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE SP_PODRAZDELEN SET NAIM = :NAIM WHERE ID = :ID;
END^

/* A department still named by employees, their history, the nomenclature
   or the organisation tree is not deleted. */
CREATE OR ALTER PROCEDURE DELETE_PODRAZDELEN (ID INTEGER)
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

CREATE OR ALTER PROCEDURE ADD_SP_RESOL (NAIM VARCHAR(1024))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR,RESOL',
    'Справочник резолюций изменяют секретарь, руководитель (роль Resol) и администратор.');

  INSERT INTO SP_RESOL (ID, NAIM) VALUES (GEN_ID(GEN_SP_RESOL_ID, 1), :NAIM);
END^

CREATE OR ALTER PROCEDURE EDIT_SP_RESOL (ID INTEGER, NAIM VARCHAR(1024))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR,RESOL',
    'Справочник резолюций изменяют секретарь, руководитель (роль Resol) и администратор.');

  UPDATE SP_RESOL SET NAIM = :NAIM WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE DELETE_SP_RESOL (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR,RESOL',
    'Справочник резолюций изменяют секретарь, руководитель (роль Resol) и администратор.');

  DELETE FROM SP_RESOL WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE ADD_SP_DOLGNOST (NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (GEN_ID(GEN_SP_DOLGNOST_ID, 1), :NAIM);
END^

CREATE OR ALTER PROCEDURE EDIT_SP_DOLGNOST (ID INTEGER, NAIM VARCHAR(100))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE SP_DOLGNOST SET NAIM = :NAIM WHERE ID = :ID;
END^

/* A position still held by an employee or named in a history row is not
   deleted. */
CREATE OR ALTER PROCEDURE DELETE_SP_DOLGNOST (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM SP_ISPOLN i WHERE i.ID_DOLGNOST = :ID)
      OR EXISTS (SELECT 1 FROM ISPOLN_PODR_HISTORY h WHERE h.ID_DOLGNOST = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_DOLGNOST WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE ADD_SP_MARK (NAIM VARCHAR(30), SUMM NUMERIC(18,2), KOL SMALLINT, OTMET SMALLINT)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET)
  VALUES (GEN_ID(GEN_SP_MARK_ID, 1), :NAIM, :SUMM, :KOL, :OTMET);
END^

CREATE OR ALTER PROCEDURE EDIT_SP_MARK (ID INTEGER, NAIM VARCHAR(30), SUMM NUMERIC(18,2))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE SP_MARK SET NAIM = :NAIM, SUMM = :SUMM WHERE ID = :ID;
END^

/* A stamp kind still put on a document is not deleted. */
CREATE OR ALTER PROCEDURE DELETE_SP_MARK (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM MARK m WHERE m.ID_MARK = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_MARK WHERE ID = :ID;
END^

/* Addressees: the short name is the start of the full name. */
CREATE OR ALTER PROCEDURE ADD_SP_ADRESAT (ADR VARCHAR(256), ADRESS VARCHAR(250))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_ADRESAT (ID, ADR, ADR_SMALL, ADRESS)
  VALUES (GEN_ID(GEN_SP_ADRESAT_ID, 1), :ADR, SUBSTRING(TRIM(:ADR) FROM 1 FOR 100), :ADRESS);
END^

CREATE OR ALTER PROCEDURE EDIT_SP_ADRESAT (ID INTEGER, ADR VARCHAR(256), ADRESS VARCHAR(250))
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
CREATE OR ALTER PROCEDURE DELETE_SP_ADRESAT (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM SP_ISPOLN i WHERE i.ID_SP_ADRESAT = :ID)
      OR EXISTS (SELECT 1 FROM STRUCTURA s WHERE s.STATE = -1 AND s.ID_ITEM = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_ADRESAT WHERE ID = :ID;
END^

/* A department's number in the nomenclature of cases is never empty. */
CREATE OR ALTER PROCEDURE ADD_SP_NOMENKLATURE (ID_SP_PODRAZDELEN INTEGER, NOM VARCHAR(20), D1 DATE, D2 DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (COALESCE(TRIM(NOM), '') = '') THEN EXCEPTION E_NOMENKLATURE_NOM;
  INSERT INTO SP_NOMENKLATURE (ID, ID_SP_PODRAZDELEN, NOM, D1, D2)
  VALUES (GEN_ID(GEN_SP_NOMENKLATURE_ID, 1), :ID_SP_PODRAZDELEN, :NOM, :D1, :D2);
END^

CREATE OR ALTER PROCEDURE EDIT_SP_NOMENKLATURE (ID INTEGER, ID_SP_PODRAZDELEN INTEGER, NOM VARCHAR(20), D1 DATE, D2 DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (COALESCE(TRIM(NOM), '') = '') THEN EXCEPTION E_NOMENKLATURE_NOM;
  UPDATE SP_NOMENKLATURE SET ID_SP_PODRAZDELEN = :ID_SP_PODRAZDELEN, NOM = :NOM, D1 = :D1, D2 = :D2
  WHERE ID = :ID;
END^

/* A number that still has case files or a node in the tree is not deleted. */
CREATE OR ALTER PROCEDURE DELETE_SP_NOMENKLATURE (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM SP_DELO d WHERE d.ID_SP_NOMENKLATURE = :ID)
      OR EXISTS (SELECT 1 FROM NOMENKLATURE n WHERE n.STATE = 0 AND n.ID_ITEM = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_NOMENKLATURE WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE ADD_SP_DELO (ID_SP_NOMENKLATURE INTEGER, NOM VARCHAR(20), NAIM VARCHAR(250), D1 DATE, D2 DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM, D1, D2)
  VALUES (GEN_ID(GEN_SP_DELO_ID, 1), :ID_SP_NOMENKLATURE, :NOM, :NAIM, :D1, :D2);
END^

CREATE OR ALTER PROCEDURE EDIT_SP_DELO (ID INTEGER, ID_SP_NOMENKLATURE INTEGER, NOM VARCHAR(20), NAIM VARCHAR(250), D1 DATE, D2 DATE)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE SP_DELO SET ID_SP_NOMENKLATURE = :ID_SP_NOMENKLATURE, NOM = :NOM, NAIM = :NAIM,
    D1 = :D1, D2 = :D2
  WHERE ID = :ID;
END^

/* A case file that still has a node in the tree is not deleted. */
CREATE OR ALTER PROCEDURE DELETE_SP_DELO (ID INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  IF (EXISTS (SELECT 1 FROM NOMENKLATURE n WHERE n.STATE = 1 AND n.ID_ITEM = :ID)) THEN
    EXCEPTION E_REF_IN_USE;
  DELETE FROM SP_DELO WHERE ID = :ID;
END^

/* ID_SP_STRUCTURA tells the kind of node; without one the node's STATE
   is stored. */
CREATE OR ALTER PROCEDURE ADD_STRUCTURA (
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
CREATE OR ALTER PROCEDURE EDIT_STRUCTURA (ID INTEGER, ID_PARENT INTEGER, ID_ITEM INTEGER, IMAGE INTEGER)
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
CREATE OR ALTER PROCEDURE DELETE_STRUCTURA (ID INTEGER)
AS
  DECLARE CHILD INTEGER;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  FOR SELECT s.ID FROM STRUCTURA s WHERE s.ID_PARENT = :ID AND s.ID <> :ID INTO :CHILD DO
    EXECUTE PROCEDURE DELETE_STRUCTURA (:CHILD);
  DELETE FROM STRUCTURA WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE ADD_NOMENKLATURE (ID_PARENT INTEGER, ID_ITEM INTEGER, STATE SMALLINT, IMAGE INTEGER)
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE)
  VALUES (GEN_ID(GEN_NOMENKLATURE_ID, 1), :ID_PARENT, :ID_ITEM, :STATE, :IMAGE);
END^

CREATE OR ALTER PROCEDURE EDIT_NOMENKLATURE (ID INTEGER, ID_PARENT INTEGER, ID_ITEM INTEGER, IMAGE INTEGER)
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

CREATE OR ALTER PROCEDURE DELETE_NOMENKLATURE (ID INTEGER)
AS
  DECLARE CHILD INTEGER;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  FOR SELECT n.ID FROM NOMENKLATURE n WHERE n.ID_PARENT = :ID AND n.ID <> :ID INTO :CHILD DO
    EXECUTE PROCEDURE DELETE_NOMENKLATURE (:CHILD);
  DELETE FROM NOMENKLATURE WHERE ID = :ID;
END^

/* The value of program parameter P_NAME checked against its type and
   range; E_PARAM_VALUE says what is expected. Parameters without a rule
   take any text. The program's parameters window checks the same before it
   writes (admin/params_window.cpp). */
CREATE OR ALTER PROCEDURE CHECK_PARAM_VALUE (P_NAME VARCHAR(22), P_VALUE VARCHAR(120))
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
CREATE OR ALTER TRIGGER PARAMS_CHECK_VALUE FOR PARAMS ACTIVE BEFORE INSERT OR UPDATE POSITION 10
AS
BEGIN
  IF (INSERTING OR NEW.VALUE_PARAM IS DISTINCT FROM OLD.VALUE_PARAM OR NEW.NAME IS DISTINCT FROM OLD.NAME) THEN
    EXECUTE PROCEDURE CHECK_PARAM_VALUE (NEW.NAME, NEW.VALUE_PARAM);
END^

SET TERM ; ^

COMMIT;

/* The largest electronic copy: 50 megabytes unless set. */
UPDATE PARAMS SET VALUE_PARAM = '50'
WHERE NAME = 'Max_Size_File_Doc' AND COALESCE(TRIM(VALUE_PARAM), '') = '';

INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  SELECT GEN_ID(GEN_PARAMS_ID, 1), 'Max_Size_File_Doc',
         'Наибольший размер электронной копии документа, МБ (пусто или 0 - без ограничения)', '50', 1, 1
  FROM RDB$DATABASE
  WHERE NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Max_Size_File_Doc');

COMMIT;

/* Every right the four roles had to write a table (whole tables and single
   columns); the grants that follow give back what is theirs. */
SET TERM ^ ;

EXECUTE BLOCK
AS
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE OBJ VARCHAR(63);
  DECLARE PRIV CHAR(1);
  DECLARE FIELD VARCHAR(63);
BEGIN
  FOR SELECT DISTINCT TRIM(p.RDB$USER), TRIM(p.RDB$RELATION_NAME), p.RDB$PRIVILEGE, TRIM(p.RDB$FIELD_NAME)
      FROM RDB$USER_PRIVILEGES p
      WHERE p.RDB$USER IN ('ADMIN', 'RESOL', 'SECRETAR', 'USER') AND p.RDB$USER_TYPE = 13
        AND p.RDB$OBJECT_TYPE = 0 AND p.RDB$PRIVILEGE IN ('I', 'U', 'D')
        AND p.RDB$RELATION_NAME <> 'AUDIT_LOG'
      INTO :ROLE_NAME, :OBJ, :PRIV, :FIELD
  DO
    EXECUTE STATEMENT 'REVOKE ' || DECODE(PRIV, 'I', 'INSERT', 'U', 'UPDATE', 'DELETE')
                      || IIF(FIELD IS NULL, '', ' ("' || FIELD || '")')
                      || ' ON "' || OBJ || '" FROM ROLE "' || ROLE_NAME || '"';
END^

SET TERM ; ^

COMMIT;

/* Rights a procedure, trigger or function holds on something it no longer
   uses (ADDVXOD of 3.4.4 drew the incoming counter itself). */
SET TERM ^ ;

EXECUTE BLOCK
AS
  DECLARE WHO VARCHAR(63);
  DECLARE WHO_TYPE SMALLINT;
  DECLARE WHAT VARCHAR(63);
  DECLARE WHAT_TYPE SMALLINT;
  DECLARE PRIV CHAR(1);
BEGIN
  FOR SELECT DISTINCT TRIM(p.RDB$USER), p.RDB$USER_TYPE, TRIM(p.RDB$RELATION_NAME), p.RDB$OBJECT_TYPE, p.RDB$PRIVILEGE
      FROM RDB$USER_PRIVILEGES p
      WHERE p.RDB$USER_TYPE IN (2, 5, 15) AND p.RDB$OBJECT_TYPE IN (0, 1, 5, 7, 14, 15)
        AND p.RDB$RELATION_NAME NOT STARTING WITH 'RDB$'
        AND p.RDB$RELATION_NAME NOT STARTING WITH 'MON$'
        AND p.RDB$RELATION_NAME NOT STARTING WITH 'SEC$'
        AND NOT EXISTS (SELECT 1 FROM RDB$DEPENDENCIES d
                        WHERE d.RDB$DEPENDENT_NAME = p.RDB$USER AND d.RDB$DEPENDED_ON_NAME = p.RDB$RELATION_NAME)
      INTO :WHO, :WHO_TYPE, :WHAT, :WHAT_TYPE, :PRIV
  DO
    EXECUTE STATEMENT 'REVOKE '
                      || DECODE(PRIV, 'S', 'SELECT', 'I', 'INSERT', 'U', 'UPDATE', 'D', 'DELETE', 'R', 'REFERENCES',
                                'X', 'EXECUTE', 'USAGE')
                      || ' ON ' || DECODE(WHAT_TYPE, 5, 'PROCEDURE ', 7, 'EXCEPTION ', 14, 'SEQUENCE ', 15, 'FUNCTION ', '')
                      || '"' || WHAT || '" FROM '
                      || DECODE(WHO_TYPE, 2, 'TRIGGER', 5, 'PROCEDURE', 'FUNCTION') || ' "' || WHO || '"';
END^

SET TERM ; ^

COMMIT;

/* The roles' rights and those of procedures, triggers and functions (the
   blocks of 05_roles_grants.sql). */
SET TERM ^ ;

EXECUTE BLOCK
AS
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE OBJ VARCHAR(63);
  DECLARE IS_VIEW INTEGER;
BEGIN
  /* Tables and views: every role reads all of them. */
  FOR SELECT TRIM(r.RDB$ROLE_NAME) FROM RDB$ROLES r
      WHERE r.RDB$ROLE_NAME IN ('ADMIN', 'RESOL', 'SECRETAR', 'USER')
      INTO :ROLE_NAME
  DO
  BEGIN
    FOR SELECT TRIM(rel.RDB$RELATION_NAME), IIF(rel.RDB$VIEW_BLR IS NULL, 0, 1)
        FROM RDB$RELATIONS rel
        WHERE COALESCE(rel.RDB$SYSTEM_FLAG, 0) = 0
          /* The journal of changes has rights of its own. */
          AND rel.RDB$RELATION_NAME <> 'AUDIT_LOG'
        INTO :OBJ, :IS_VIEW
    DO
    BEGIN
      EXECUTE STATEMENT 'GRANT SELECT ON "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
      /* Tables written directly: the administrator all but the reference
         books; the others the stamps and the registers' starts. */
      IF (IS_VIEW = 0 AND ((ROLE_NAME = 'ADMIN' AND OBJ NOT IN ('VID_DOC', 'VID_POST', 'SP_DOLGNOST', 'SP_PODRAZDELEN',
                                                                 'SP_RESOL', 'SP_MARK', 'SP_ADRESAT', 'SP_NOMENKLATURE',
                                                                 'SP_DELO', 'SP_ISPOLN', 'ISPOLN_PODR_HISTORY',
                                                                 'STRUCTURA', 'NOMENKLATURE', 'SP_ADRESAT_EMAIL'))
                           OR OBJ IN ('MARK', 'PRN_POLUCH'))) THEN
        EXECUTE STATEMENT 'GRANT INSERT, UPDATE, DELETE ON "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
    END

    /* Key generators: the client draws keys for new rows itself.
       The registration counters are left to the procedures. */
    FOR SELECT TRIM(g.RDB$GENERATOR_NAME) FROM RDB$GENERATORS g
        WHERE COALESCE(g.RDB$SYSTEM_FLAG, 0) = 0
          AND g.RDB$GENERATOR_NAME NOT STARTING WITH 'GEN_NDOC_'
          AND g.RDB$GENERATOR_NAME <> 'GEN_AUDIT_LOG_ID'
        INTO :OBJ
    DO
      EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';

    /* Procedures; setting a registration counter is the administrator's,
       taking and setting a number and journaling a counter's change only
       other procedures do. */
    FOR SELECT TRIM(p.RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES p
        WHERE COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0 AND p.RDB$PACKAGE_NAME IS NULL
          AND p.RDB$PROCEDURE_NAME NOT IN ('TAKE_NDOC', 'SET_NDOC', 'AUDIT_COUNTER_CHANGE')
        INTO :OBJ
    DO
      IF (ROLE_NAME = 'ADMIN' OR OBJ NOT IN ('EDIT_CURENT_NDOC_VXOD', 'EDIT_CURENT_NDOC_ISXOD')) THEN
        EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';

    FOR SELECT TRIM(f.RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS f
        WHERE COALESCE(f.RDB$SYSTEM_FLAG, 0) = 0 AND f.RDB$PACKAGE_NAME IS NULL
        INTO :OBJ
    DO
      EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';

    FOR SELECT TRIM(e.RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS e
        WHERE COALESCE(e.RDB$SYSTEM_FLAG, 0) = 0
        INTO :OBJ
    DO
      EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
  END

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

