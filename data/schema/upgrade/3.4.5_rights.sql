/*
  Rights of the roles on the documents, for a 3.4.5 database made before
  they were narrowed (see 05_roles_grants.sql and the head of
  04_procedures.sql):
    - the roles RESOL, SECRETAR and USER lose INSERT, UPDATE and DELETE on
      REGISTR, VXOD, ISXOD, KONTROL and FILE_DOC and get UPDATE of the
      columns the card edits in VXOD and ISXOD only;
    - approval, numbering, removal from control and removing a copy check
      the caller's role and the document's state;
    - setting a registration counter can no longer be interleaved with a
      registration, a value below the highest number issued this year
      to a document of the kind is refused, and each change of a counter
      is journaled (AUDIT_COUNTER_CHANGE, empty until 3.4.5_audit.sql has
      run, in either order).

  The script may be run again: exceptions and procedures are created or
  altered, the generators made only when missing, a right that is not
  there is not revoked, and granting a right again is harmless. The update
  runner puts the connection in front of it.
*/
CREATE OR ALTER EXCEPTION E_COUNTER_BELOW_ISSUED
  'Значение счетчика меньше наибольшего регистрационного номера, уже присвоенного документу этого вида в текущем году: следующие документы получили бы повторяющиеся номера.';
CREATE OR ALTER EXCEPTION E_COUNTER_BUSY
  'Счетчик регистрационных номеров сейчас изменяется с другого рабочего места. Повторите действие.';
CREATE OR ALTER EXCEPTION E_ACCESS_DENIED
  'Это действие недоступно вашей роли в программе.';
CREATE OR ALTER EXCEPTION E_KONTROL_NOT_REMOVED
  'Документ не снят с контроля: отменять нечего. Обновите данные.';

COMMIT;

SET TERM ^ ;

EXECUTE BLOCK
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS g WHERE g.RDB$GENERATOR_NAME = 'GEN_NDOC_SETTING')) THEN
    EXECUTE STATEMENT 'CREATE GENERATOR GEN_NDOC_SETTING';
  IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS g WHERE g.RDB$GENERATOR_NAME = 'GEN_NDOC_TAKING')) THEN
    EXECUTE STATEMENT 'CREATE GENERATOR GEN_NDOC_TAKING';
  /* SET_NDOC journals each change through this procedure; it stays empty
     until 3.4.5_audit.sql (run before or after this script) gives it its
     body, and a body it already has is kept. */
  IF (NOT EXISTS (SELECT 1 FROM RDB$PROCEDURES p WHERE p.RDB$PROCEDURE_NAME = 'AUDIT_COUNTER_CHANGE')) THEN
    EXECUTE STATEMENT 'CREATE PROCEDURE AUDIT_COUNTER_CHANGE (P_TABLE VARCHAR(63), P_OLD BIGINT, P_NEW BIGINT)
AS
BEGIN
END';
END^

SET TERM ; ^

COMMIT;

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

/* The next registration number of the kind (0 incoming, 1 outgoing). Waits
   while a counter is being set (see the head of this file); after about a
   second of waiting it takes the number anyway. */
CREATE OR ALTER PROCEDURE TAKE_NDOC (P_HARDOC SMALLINT)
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

/* Sets the counter of the kind so that the next registration gets
   P_VALUE + 1, with no registration in between. Only the administrator; a
   value below the highest number issued to a document of the kind
   registered in the current year is refused (it would issue that number
   again). Each change is journaled (AUDIT_COUNTER_CHANGE, in a transaction
   of its own: the generator is not rolled back with the caller either); a
   change that cannot be journaled is undone. */
CREATE OR ALTER PROCEDURE SET_NDOC (P_HARDOC SMALLINT, P_VALUE INTEGER)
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

/* Registers an incoming document: REGISTR row, VXOD row, next incoming
   number. */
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
   registered this way needs no approval and is stored as approved. */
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

/* P_PR_UTV = 0 sends an unnumbered document for approval (from "not sent"
   or "rejected"; sending it again is harmless): its author, a secretary or
   the administrator. P_PR_UTV = 1 or -1 approves or rejects, and only a
   document in the state "sent for approval": a manager (RESOL) who is not
   its author and to whom it is addressed (or any manager when it names
   none), or the administrator. */
CREATE OR ALTER PROCEDURE SET_UTVERGDEN_ISXOD (P_ID_REG INTEGER, P_PR_UTV SMALLINT)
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

/* Gives an approved, unnumbered outgoing document the next outgoing number.
   The test and the change are one UPDATE: a stale card or a second
   workstation cannot number the document twice. */
CREATE OR ALTER PROCEDURE REG_ISXOD_DOC (P_ID_REG INTEGER, P_PR_UTV SMALLINT)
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

/* Removal from control and its cancellation: a secretary, a manager or the
   administrator. */
CREATE OR ALTER PROCEDURE CHECK_KONTROL_RIGHTS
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
CREATE OR ALTER PROCEDURE SN_KONTROL (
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
CREATE OR ALTER PROCEDURE SN_DOP_KONTROL (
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
CREATE OR ALTER PROCEDURE UN_SN_KONTROL (P_ID INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE CHECK_KONTROL_RIGHTS;
  IF (NOT EXISTS (SELECT 1 FROM VXOD v WHERE v.ID_REG = :P_ID)) THEN EXCEPTION E_DOC_NOT_FOUND;
  UPDATE VXOD SET DAT_SN_KONTR = NULL, PRIZN_ISP = 0, SVAZ_DOC = NULL, N_NMK = NULL
  WHERE ID_REG = :P_ID AND DAT_SN_KONTR IS NOT NULL;
  IF (ROW_COUNT = 0) THEN EXCEPTION E_KONTROL_NOT_REMOVED;
END^

/* Cancels the removal from the additional control of date P_DAT_KONTROL. */
CREATE OR ALTER PROCEDURE UN_SN_DOP_KONTROL (P_ID INTEGER, P_DAT_KONTROL DATE)
AS
BEGIN
  EXECUTE PROCEDURE CHECK_KONTROL_RIGHTS;
  UPDATE KONTROL SET DAT_SN_KONTROL = NULL, SVAZ_DOC = NULL, N_NMK = NULL
  WHERE ID_REG = :P_ID AND DAT_KONTROL = :P_DAT_KONTROL AND DAT_SN_KONTROL IS NOT NULL;
END^

/* Sets the counter: the next registration gets P_CUR_REG_NOM + 1 (SET_NDOC). */
CREATE OR ALTER PROCEDURE EDIT_CURENT_NDOC_VXOD (P_CUR_REG_NOM INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE SET_NDOC (0, :P_CUR_REG_NOM);
END^

CREATE OR ALTER PROCEDURE EDIT_CURENT_NDOC_ISXOD (P_CUR_REG_NOM INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE SET_NDOC (1, :P_CUR_REG_NOM);
END^

/* Removing an electronic copy: a secretary or the administrator. */
CREATE OR ALTER PROCEDURE DELETE_FILE_DOC (ID INTEGER)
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

SET TERM ; ^

COMMIT;

SET TERM ^ ;

/* The rights the roles had on the documents before. */
EXECUTE BLOCK
AS
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE OBJ VARCHAR(63);
BEGIN
  FOR SELECT DISTINCT TRIM(p.RDB$USER), TRIM(p.RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES p
      WHERE p.RDB$USER IN ('RESOL', 'SECRETAR', 'USER') AND p.RDB$USER_TYPE = 13
        AND p.RDB$RELATION_NAME IN ('REGISTR', 'VXOD', 'ISXOD', 'KONTROL', 'FILE_DOC')
        AND p.RDB$PRIVILEGE IN ('I', 'U', 'D')
      INTO :ROLE_NAME, :OBJ
  DO
    EXECUTE STATEMENT 'REVOKE INSERT, UPDATE, DELETE ON "' || OBJ || '" FROM ROLE "' || ROLE_NAME || '"';
END^

/* The roles' rights (the same block as in 05_roles_grants.sql). */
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
      /* Working tables: the administrator all; the others the reference
         books and the details of documents. */
      IF (IS_VIEW = 0 AND (ROLE_NAME = 'ADMIN' OR OBJ NOT IN ('PARAMS', 'SET_NAV', 'MENU', 'HELP', 'SP_ST_DOC',
                                                              'REGISTR', 'VXOD', 'ISXOD', 'KONTROL', 'FILE_DOC',
                                                              'MAIL_DOC', 'NON_WORKING_DAYS'))) THEN
        EXECUTE STATEMENT 'GRANT INSERT, UPDATE, DELETE ON "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
    END

    /* What the card's incoming and outgoing rows edit (dsVxod, dsIsxod). */
    IF (ROLE_NAME <> 'ADMIN') THEN
    BEGIN
      EXECUTE STATEMENT 'GRANT UPDATE (N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN, XOD_ISPOLN, RESOLUCY, DAT_RESOLUCY, '
                        || 'PARENT_ID_REG) ON VXOD TO ROLE "' || ROLE_NAME || '"';
      EXECUTE STATEMENT 'GRANT UPDATE (NDOC_DOP, REG_NOM_BLANK, CENA_KONV, CENA_MRK, CENA_KART_UVED, ID_VXOD, '
                        || 'ID_ISPOLN, ID_PODRAZDELEN, VID_KONTROL_VXOD, ID_SN_KONTROL) ON ISXOD TO ROLE "'
                        || ROLE_NAME || '"';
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
