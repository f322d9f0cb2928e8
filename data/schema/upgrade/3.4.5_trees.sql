/*
  Tree deletion of an existing 3.4.5 database.

  Deleting a node of the nomenclature tree (NOMENKLATURE) or of the organisation
  structure (STRUCTURA) removes the node's whole branch inside the caller's
  transaction, so that no node is left pointing at a parent that is gone. The
  procedures are replaced with the ones a new database gets; their rights stay.
  The script may be run again.
*/

SET TERM ^ ;

CREATE OR ALTER PROCEDURE DELETE_NOMENKLATURE (ID INTEGER)
AS
  DECLARE CHILD INTEGER;
BEGIN
  FOR SELECT n.ID FROM NOMENKLATURE n WHERE n.ID_PARENT = :ID AND n.ID <> :ID INTO :CHILD DO
    EXECUTE PROCEDURE DELETE_NOMENKLATURE (:CHILD);
  DELETE FROM NOMENKLATURE WHERE ID = :ID;
END^

CREATE OR ALTER PROCEDURE DELETE_STRUCTURA (ID INTEGER)
AS
  DECLARE CHILD INTEGER;
BEGIN
  FOR SELECT s.ID FROM STRUCTURA s WHERE s.ID_PARENT = :ID AND s.ID <> :ID INTO :CHILD DO
    EXECUTE PROCEDURE DELETE_STRUCTURA (:CHILD);
  DELETE FROM STRUCTURA WHERE ID = :ID;
END^

SET TERM ; ^

COMMIT;
